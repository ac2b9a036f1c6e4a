/*
 * Starts programs with posix_spawn, either run to their end with output captured or detached with
 * none. runProcess() opens two pipes, has SpawnSetup wire them to the child, drains both until
 * they close or a limit is passed, and then collects the child's status so that no zombie stays
 * behind. spawnDetached() does not wait, so its caller has to poll reapDetached() with the id
 * until it returns true. Neither searches PATH; findExecutable() turns a bare name into a full
 * path.
 */
#include "platform/core/childProcess.h"

#include "platform/core/detail/UniqueFd.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace plat {

namespace {

using Clock = std::chrono::steady_clock;

using Fd = detail::UniqueFd;

struct Pipe {
    Fd read;
    Fd write;
};

bool makePipe(Pipe& p) {
    int fds[2];
    // Close-on-exec is set as the pipe is made, so a child started by another thread meanwhile
    // cannot inherit a write end and hold back end of file.
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        return false;
    }
    p.read = Fd(fds[0]);
    p.write = Fd(fds[1]);
    return true;
}

// posix_spawn's attribute and file-action objects, released on every path.
class SpawnSetup {
public:
    // The two results are kept apart because only an object whose init succeeded may be destroyed.
    SpawnSetup() {
        okActions_ = ::posix_spawn_file_actions_init(&actions_) == 0;
        okAttr_ = ::posix_spawnattr_init(&attr_) == 0;
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
    ~SpawnSetup() {
        if (okActions_) {
            ::posix_spawn_file_actions_destroy(&actions_);
        }
        if (okAttr_) {
            ::posix_spawnattr_destroy(&attr_);
        }
    }

    // stdin from /dev/null, stdout/stderr to the given descriptors (or /dev/null when < 0),
    // nothing else inherited, default signal handling, a process group of its own so a time
    // limit can end the child's own children too.
    bool prepare(int outFd, int errFd) {
        if (!okActions_ || !okAttr_) {
            return false;
        }
        bool ok = ::posix_spawn_file_actions_addopen(&actions_, 0, "/dev/null", O_RDONLY, 0) == 0;
        ok = ok && redirect(1, outFd) && redirect(2, errFd);
        // File actions run in the order added, so this must follow the dup2 calls that still use
        // the pipe descriptors.
        ok = ok && ::posix_spawn_file_actions_addclosefrom_np(&actions_, 3) == 0;
        sigset_t none;
        sigset_t all;
        sigemptyset(&none);
        sigfillset(&all);
        // Blocked and ignored signals would otherwise carry over into the new program.
        ok = ok && ::posix_spawnattr_setsigmask(&attr_, &none) == 0;
        ok = ok && ::posix_spawnattr_setsigdefault(&attr_, &all) == 0;
        // Group 0 makes the child's own id its group id, which killGroup() depends on.
        ok = ok && ::posix_spawnattr_setpgroup(&attr_, 0) == 0;
        const short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP;
        // A stored attribute has no effect unless its flag is set.
        ok = ok && ::posix_spawnattr_setflags(&attr_, flags) == 0;
        return ok;
    }

    // The child's id, or nullopt when it could not be started.
    std::optional<pid_t> spawn(const std::string& program, const std::vector<std::string>& args) {
        std::vector<char*> argv;
        // Two extra slots: the program as argv[0] and the closing null pointer.
        argv.reserve(args.size() + 2);
        argv.push_back(const_cast<char*>(program.c_str()));
        for (const auto& a : args) {
            argv.push_back(const_cast<char*>(a.c_str()));
        }
        argv.push_back(nullptr);
        pid_t pid = 0;
        if (::posix_spawn(&pid, program.c_str(), &actions_, &attr_, argv.data(), environ) != 0) {
            return std::nullopt;
        }
        return pid;
    }

private:
    bool redirect(int target, int fd) {
        if (fd < 0) {
            return ::posix_spawn_file_actions_addopen(&actions_, target, "/dev/null", O_WRONLY,
                                                      0) == 0;
        }
        return ::posix_spawn_file_actions_adddup2(&actions_, fd, target) == 0;
    }

    posix_spawn_file_actions_t actions_{};
    posix_spawnattr_t attr_{};
    bool okActions_ = false;
    bool okAttr_ = false;
};

// On Linux a status of 256 decodes to exit status 1, and a status of 9 to signal 9.
void decodeStatus(int status, ProcessResult& result) {
    if (WIFEXITED(status)) {
        result.exitStatus = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        result.termSignal = WTERMSIG(status);
    }
}

// Used after killGroup(), so it does not wait for the child to finish by itself. An interrupted
// wait is started again.
int waitBlocking(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return 0;
        }
    }
    return status;
}

// The negative id addresses the whole group; the second call reaches a child that has moved to
// another group. Call this before the child is reaped, while its id cannot have been reused.
void killGroup(pid_t pid) {
    ::kill(-pid, SIGKILL);
    ::kill(pid, SIGKILL);
}

// Rounds down, so 0.6 ms counts as 0, which callers take as expired. The cap keeps the value
// within an int: with 150 s left, an idle loop polls for 60, 60 and then 30 s.
int millisecondsUntil(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    if (left <= 0) {
        return 0;
    }
    return left > 60'000 ? 60'000 : static_cast<int>(left);
}

} // namespace

// nullopt means that the child was not started. One stopped by a limit still yields a result, with
// the matching flag and the output read so far.
std::optional<ProcessResult> runProcess(const std::string& program,
                                        const std::vector<std::string>& arguments,
                                        const ProcessLimits& limits) {
    Pipe out;
    Pipe err;
    if (!makePipe(out) || !makePipe(err)) {
        return std::nullopt;
    }
    std::optional<pid_t> pid;
    {
        SpawnSetup setup;
        if (!setup.prepare(out.write.get(), err.write.get())) {
            return std::nullopt;
        }
        pid = setup.spawn(program, arguments);
    }
    // While the parent holds its own write ends, the reads below would never see end of file.
    out.write.reset();
    err.write.reset();
    if (!pid) {
        return std::nullopt;
    }

    ProcessResult result;
    const auto deadline = Clock::now() + limits.timeLimit;
    std::array<char, 65536> buffer{};
    struct Stream {
        int fd;
        std::string* into;
        bool open;
    };
    std::array<Stream, 2> streams{{{out.read.get(), &result.standardOutput, true},
                                   {err.read.get(), &result.standardError, true}}};
    bool killed = false;
    // Both pipes are served together: reading one to its end first could deadlock with a child
    // blocked on the other, full one.
    while (streams[0].open || streams[1].open) {
        std::array<pollfd, 2> fds{};
        nfds_t count = 0;
        // Maps poll slots to streams: once stdout has closed, slot 0 holds stderr and which[0] is
        // 1.
        std::array<std::size_t, 2> which{};
        for (std::size_t i = 0; i < streams.size(); ++i) {
            if (streams[i].open) {
                fds[count] = pollfd{streams[i].fd, POLLIN, 0};
                which[count] = i;
                ++count;
            }
        }
        const int wait = millisecondsUntil(deadline);
        const int ready = wait == 0 ? 0 : ::poll(fds.data(), count, wait);
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready < 0) {
            break;
        }
        if (ready == 0) {
            // The wait may have ended at the 60 s cap, so the deadline is checked again.
            if (millisecondsUntil(deadline) == 0) {
                result.timedOut = true;
                killed = true;
                killGroup(*pid);
                break;
            }
            continue;
        }
        for (nfds_t k = 0; k < count; ++k) {
            // Any event leads to a read, a hang-up included: data may still be waiting, and read()
            // returns 0 once it is gone.
            if (fds[k].revents == 0) {
                continue;
            }
            Stream& s = streams[which[k]];
            const ssize_t n = ::read(s.fd, buffer.data(), buffer.size());
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) {
                continue;
            }
            if (n <= 0) {
                s.open = false;
                continue;
            }
            const auto got = static_cast<std::size_t>(n);
            // Cannot wrap, since a stream is never filled past the limit. With a limit of 100 and
            // 90 held, a read of 30 keeps 10 and sets the flag; exactly 100 bytes are accepted.
            const std::size_t room = limits.maxOutputBytes - s.into->size();
            if (got > room) {
                s.into->append(buffer.data(), room);
                result.outputTooLarge = true;
                killed = true;
                killGroup(*pid);
                // The break leaves only the inner loop; closing both streams ends the outer one.
                streams[0].open = streams[1].open = false;
                break;
            }
            s.into->append(buffer.data(), got);
        }
    }

    if (!killed) {
        // Both pipes are closed; the child normally ends at once, but the limit still holds.
        int status = 0;
        std::chrono::milliseconds pause{1};
        for (;;) {
            const pid_t done = ::waitpid(*pid, &status, WNOHANG);
            if (done == *pid) {
                decodeStatus(status, result);
                return result;
            }
            if (done < 0 && errno != EINTR) {
                return result;
            }
            if (millisecondsUntil(deadline) == 0) {
                result.timedOut = true;
                killGroup(*pid);
                break;
            }
            std::this_thread::sleep_for(pause);
            // The pauses run 1, 2, 4, 8, 16, 32 and 64 ms, then stay at 64.
            pause = pause < std::chrono::milliseconds(50) ? pause * 2 : pause;
        }
    }
    decodeStatus(waitBlocking(*pid), result);
    return result;
}

std::optional<int> spawnDetached(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) {
        return std::nullopt;
    }
    SpawnSetup setup;
    if (!setup.prepare(-1, -1)) {
        return std::nullopt;
    }
    // spawn() fills argv[0] with the program itself, so it is left out here.
    const std::vector<std::string> rest(argv.begin() + 1, argv.end());
    const auto pid = setup.spawn(argv.front(), rest);
    if (!pid) {
        return std::nullopt;
    }
    return static_cast<int>(*pid);
}

bool reapDetached(int pid) {
    int status = 0;
    for (;;) {
        // A result of 0 means still running. Once this function has returned true, the id must be
        // dropped, as the system may give it to another process.
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done < 0 && errno == EINTR) {
            continue;
        }
        // An unknown child (already reaped) counts as ended.
        return done != 0;
    }
}

std::optional<std::string> findExecutable(std::string_view name) {
    if (name.empty() || name.find('/') != std::string_view::npos) {
        return std::nullopt;
    }
    const char* path = std::getenv("PATH");
    // The fallback serves an unset PATH; one that is set but empty finds nothing.
    std::string_view dirs = path ? path : "/usr/local/bin:/usr/bin:/bin";
    while (true) {
        const auto colon = dirs.find(':');
        // Of "/usr/bin::bin:/bin" only /usr/bin and /bin are searched, as relative entries are
        // skipped like empty ones.
        const std::string_view dir = dirs.substr(0, colon);
        // An empty entry would mean the current folder: never searched.
        if (!dir.empty() && dir.front() == '/') {
            std::string candidate(dir);
            candidate += '/';
            candidate += name;
            struct stat st {};
            // stat() follows links, so a link to a program counts. The regular-file test keeps out
            // folders, which can pass X_OK too.
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
                ::access(candidate.c_str(), X_OK) == 0) {
                return candidate;
            }
        }
        if (colon == std::string_view::npos) {
            return std::nullopt;
        }
        dirs.remove_prefix(colon + 1);
    }
}

} // namespace plat
