#pragma once

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Running other programs directly: no shell, every argument passed unchanged.
namespace plat {

struct ProcessLimits {
    // No child is waited on forever: past this the child and its process group are killed.
    std::chrono::milliseconds timeLimit{std::chrono::minutes(10)};
    // Per stream; a child that writes more is killed, what was read so far is kept.
    std::size_t maxOutputBytes = std::size_t{256} * 1024 * 1024;
};

struct ProcessResult {
    std::string standardOutput;
    std::string standardError;
    int exitStatus = 0; // the child's exit code when it exited by itself
    int termSignal = 0; // the signal that ended it, 0 when it exited
    bool timedOut = false;
    bool outputTooLarge = false;

    // True when the child exited by itself with status 0.
    bool succeeded() const { return termSignal == 0 && exitStatus == 0 && !timedOut; }
};

// Starts `program` (a path; no PATH search) with argv[0] = program and then `arguments`;
// stdin is /dev/null, descriptors 3 and above are closed in the child, stdout and stderr are
// read at the same time (each into its own field) so neither pipe can stall the child. Blocks until
// the child has ended or the time limit passed. nullopt when the program cannot be started.
std::optional<ProcessResult> runProcess(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const ProcessLimits& limits = {});

// Starts argv[0] with the rest as arguments, all standard streams on /dev/null, in a process
// group of its own, and does not wait. The child's id, or nullopt when it cannot be started.
// Reap it with reapDetached.
std::optional<int> spawnDetached(const std::vector<std::string>& argv);

// Collects the exit of a detached child without blocking; true once it has ended.
bool reapDetached(int pid);

// The first executable called `name` on PATH, or nullopt.
std::optional<std::string> findExecutable(std::string_view name);

} // namespace plat
