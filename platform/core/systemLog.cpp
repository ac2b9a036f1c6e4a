/*
 * Routes each message under one mutex: an installed sink comes first, then syslog, otherwise
 * standard error with a local-time prefix. Target and sink share one process-wide State, and the
 * setters take the same mutex, so a change falls between messages, never inside one.
 */
#include "platform/core/systemLog.h"

#include "platform/core/rawWrite.h"

#include <cerrno>
#include <chrono>
#include <ctime>
#include <mutex>
#include <string>
#include <syslog.h>
#include <unistd.h>

namespace plat {

namespace {

struct State {
    std::mutex mutex;
    SystemLogTarget target = SystemLogTarget::kStandardError;
    SystemLogSink sink;
};

// Built on first call, so logging works even from another file's static initialiser.
State& state() {
    static State s;
    return s;
}

std::string stamp() {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    const auto millis =
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
        1000;
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    std::string result(text, n);
    result += '.';
    // Three fixed digits keep the fraction's width: 7 ms gives "007".
    result += static_cast<char>('0' + millis / 100);
    result += static_cast<char>('0' + millis / 10 % 10);
    result += static_cast<char>('0' + millis % 10);
    return result;
}

} // namespace

void setSystemLogTarget(SystemLogTarget target) {
    std::lock_guard lock(state().mutex);
    state().target = target;
}

SystemLogTarget systemLogTarget() {
    std::lock_guard lock(state().mutex);
    return state().target;
}

void systemLog(std::string_view message) {
    auto& s = state();
    std::lock_guard lock(s.mutex);
    if (s.sink) {
        // The sink runs with the non-recursive mutex held, so it must not call any function of
        // this file that locks.
        s.sink(message);
        return;
    }
    if (s.target == SystemLogTarget::kSyslog) {
        // A string_view need not end in a zero byte, which %s requires.
        const std::string text(message);
        ::syslog(LOG_NOTICE, "%s", text.c_str());
        return;
    }
    // One write per message so lines from several threads do not interleave.
    std::string line = stamp();
    line += ' ';
    line += program_invocation_short_name;
    line += '[';
    line += std::to_string(::getpid());
    line += "] ";
    line += message;
    line += '\n';
    writeAllToFd(STDERR_FILENO, line);
}

SystemLogSink setSystemLogSinkForTesting(SystemLogSink sink) {
    std::lock_guard lock(state().mutex);
    // After the swap the parameter holds the previous sink, which goes back to the caller.
    std::swap(state().sink, sink);
    return sink;
}

} // namespace plat
