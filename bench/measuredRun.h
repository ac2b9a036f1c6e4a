#pragma once

// A benchmark's programs are timed in a small process of their own (the benchmark itself run
// again with "--measure"), so the peak memory reported is the program's and not that of the
// process that made the inputs.

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace bench {

struct Run {
    bool ok = false;
    double seconds = 0;
    long peakKiB = 0;
};

// Measuring mode: forks and runs argv with its standard output into stdoutFile (empty:
// /dev/null) and, with quietStderr, its standard error into /dev/null; writes
// "status seconds peakKiB" into resultFile. 0 when measured.
inline int measureChild(const std::string& resultFile, const std::string& stdoutFile,
                        bool quietStderr, char** argv) {
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid < 0) {
        return 1;
    }
    if (pid == 0) {
        const int out = stdoutFile.empty()
                            ? open("/dev/null", O_WRONLY)
                            : open(stdoutFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (out >= 0) {
            dup2(out, STDOUT_FILENO);
        }
        if (quietStderr) {
            const int devNull = open("/dev/null", O_WRONLY);
            if (devNull >= 0) {
                dup2(devNull, STDERR_FILENO);
            }
        }
        execvp(argv[0], argv);
        _exit(127);
    }
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        return 1;
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
    FILE* result = std::fopen(resultFile.c_str(), "w");
    if (result == nullptr) {
        return 1;
    }
    std::fprintf(result, "%d %f %ld\n", code, seconds, usage.ru_maxrss);
    std::fclose(result);
    return 0;
}

// Runs `self --measure <measureArgs...> <argv...>` and reads what it wrote into resultFile
// (the first of measureArgs); ok only when the program exited 0.
inline Run runMeasured(const std::filesystem::path& self,
                       const std::vector<std::string>& measureArgs,
                       const std::vector<std::string>& argv) {
    std::vector<std::string> all{self.string(), "--measure"};
    all.insert(all.end(), measureArgs.begin(), measureArgs.end());
    all.insert(all.end(), argv.begin(), argv.end());
    std::vector<char*> args;
    for (const auto& a : all) {
        args.push_back(const_cast<char*>(a.c_str()));
    }
    args.push_back(nullptr);
    Run result;
    pid_t pid = 0;
    if (measureArgs.empty() ||
        posix_spawn(&pid, args[0], nullptr, nullptr, args.data(), environ) != 0) {
        return result;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return result;
    }
    FILE* in = std::fopen(measureArgs.front().c_str(), "r");
    if (in == nullptr) {
        return result;
    }
    int code = -1;
    if (std::fscanf(in, "%d %lf %ld", &code, &result.seconds, &result.peakKiB) == 3) {
        result.ok = code == 0;
    }
    std::fclose(in);
    return result;
}

} // namespace bench
