/*
 * Appends timed lines to a text file and, when asked, echoes them. The formatting functions end in
 * logMessage, which adds the time and product prefix and calls writeLog; that one checks the on
 * switch, echoes, then has appendRaw add the bytes to the file. The switches, the path and the
 * echo sink sit in one shared LogState. setupLog has to run before lines can reach a file, because
 * nothing else sets the path; with logging on but no path, lines can only be echoed.
 */
#include "foundation/log.h"

#include "foundation/textUtils.h"
#include "foundation/workspaceUtils.h"
#include "platform/core/fileSystem.h"
#include "platform/core/rawWrite.h"
#include "platform/core/systemLog.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

namespace qv {

namespace {

namespace fs = std::filesystem;

constexpr std::string_view kProduct = "Quorvane";
constexpr std::string_view kVersion = "7.20";
#if defined(QV_MODEL_PLUGIN)
constexpr std::string_view kHostVersion = "Host 2020";
constexpr std::string_view kArc = "ARC: NO";
#else
constexpr std::string_view kHostVersion = "Host 2019";
constexpr std::string_view kArc = "ARC: YES";
#endif
constexpr std::size_t kSeparatorLength = 73;

struct LogState {
    std::atomic<bool> on{false};
    std::atomic<bool> echo{false};
    std::mutex mutex; // guards path and echoSink
    std::optional<std::string> path;
    std::function<void(std::string_view)> echoSink;
};

// Built on first use, so code that logs during static initialization finds it ready.
LogState& state() {
    static LogState s;
    return s;
}

std::optional<std::string> currentPath() {
    std::lock_guard lock(state().mutex);
    return state().path;
}

void echoBytes(std::string_view bytes) {
    // The sink is copied under the lock and called after its release; the mutex is not recursive,
    // so a sink that itself logs or sets another sink would otherwise deadlock.
    std::function<void(std::string_view)> sink;
    {
        std::lock_guard lock(state().mutex);
        sink = state().echoSink;
    }
    if (sink) {
        sink(bytes);
    } else {
        plat::writeAllToFd(STDOUT_FILENO, bytes); // echo to the console is what the switch asks for
    }
}

std::tm localNow(long long* millis) {
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    if (millis != nullptr) {
        *millis =
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() %
            1000;
    }
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

std::string lineTime() {
    long long millis = 0;
    const std::tm t = localNow(&millis);
    // A time such as "09:05:03.007" takes 12 characters plus the terminator, which fits in 16.
    char text[16];
    std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03lld", t.tm_hour, t.tm_min, t.tm_sec,
                  millis);
    return text;
}

// Short date and short time, in the numeric order the platform uses by default.
std::string headerTime() {
    const std::tm t = localNow(nullptr);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y, %H:%M", &t);
    return text;
}

std::string homeFolder() {
    // An empty or relative HOME is passed over for the password database. An empty result tells
    // documentsFolder that there is no home.
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') {
        return home;
    }
    if (const passwd* pw = ::getpwuid(::getuid()); pw != nullptr && pw->pw_dir != nullptr) {
        return pw->pw_dir;
    }
    return {};
}

void appendRaw(const std::string& path, std::string_view bytes) {
    // Opened by path for each write, so after clearLog has replaced the file the next line goes to
    // the new one. O_APPEND puts the bytes at the current end even if another process has written
    // meanwhile. Without O_CREAT, a removed file stays removed until setupLog makes it again.
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    if (fd < 0) {
        return; // a missing or unopenable file loses the line
    }
    plat::writeAllToFd(fd, bytes);
    ::fsync(fd);
    ::close(fd);
}

std::string header() {
    return detail::plainFormat("%@: %@ %s%@\n", headerTime(), kProduct, kVersion,
                               detail::plainFormat(", %s", kHostVersion));
}

} // namespace

void setupLog(bool removeOld, std::uint64_t maxSize, const std::optional<std::string>& subfolder) {
    setLogging(true, false);
    const auto folder = documentsFolder(subfolder);
    if (!folder) {
        return;
    }
    const std::string path = (fs::path(*folder) / (std::string(kProduct) + ".txt")).string();
    {
        std::lock_guard lock(state().mutex);
        // Must be set before clearLog and writeLog run below, since both take the path from the
        // shared state.
        state().path = path;
    }
    std::error_code ec;
    if (removeOld) {
        fs::remove(path, ec);
    } else {
        clearLog(maxSize);
    }
    // The file has to exist before the first writeLog, as appendRaw does not create it. This also
    // covers clearLog having removed it for a maxSize of 0. O_EXCL leaves alone a file that
    // appears between the check and the open.
    if (!fs::exists(path, ec)) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    if (!removeOld) {
        writeLog(std::string(kSeparatorLength, '-') + "\n");
    }
    writeLog(header());
}

void setLogging(bool on, bool echo) {
    state().on = on;
    state().echo = echo;
}

bool setConsole(bool echo) {
    return state().echo.exchange(echo);
}

std::optional<std::string> getLogPath() {
    return currentPath();
}

std::optional<std::string> documentsFolder(const std::optional<std::string>& subfolder) {
    const std::string home = homeFolder();
    if (home.empty()) {
        return std::nullopt;
    }
    fs::path folder = fs::path(home) / "Documents";
    if (subfolder && !subfolder->empty()) {
        folder /= *subfolder;
    }
    std::error_code ec;
    fs::create_directories(folder, ec);
    // This check decides, not the error of create_directories: a folder that already exists
    // passes, while a plain file of that name gives nullopt.
    if (!fs::is_directory(folder, ec)) {
        return std::nullopt;
    }
    return folder.string();
}

void clearLog(std::uint64_t maxSize) {
    const auto path = currentPath();
    if (!path) {
        return;
    }
    std::error_code ec;
    if (maxSize == 0) {
        fs::remove(*path, ec);
        return;
    }
    const auto size = fs::file_size(*path, ec);
    if (ec || size <= maxSize) {
        return;
    }
    std::ifstream in(*path, std::ios::binary);
    // With a size of 1500 and a maxSize of 1000, reading starts at byte 500 and keeps the last
    // 1000 bytes. The cut is by bytes, so the kept text can begin in the middle of a line.
    in.seekg(static_cast<std::streamoff>(size - maxSize));
    std::string tail(static_cast<std::size_t>(maxSize), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(maxSize));
    if (in.gcount() != static_cast<std::streamsize>(maxSize)) {
        return; // the file changed under us: leave it alone
    }
    plat::writeFileAtomically(*path, tail);
}

bool showLogFile() {
    const auto path = currentPath();
    return path && openDocWithPath(*path);
}

void writeLog(const std::optional<std::string>& text) {
    if (!state().on) {
        return;
    }
    const std::string_view bytes = text ? std::string_view(*text) : std::string_view("(null)");
    if (state().echo) {
        echoBytes(bytes);
    }
    if (const auto path = currentPath()) {
        appendRaw(*path, bytes);
    }
}

bool loggingEnabled() {
    return state().on;
}

void logMessage(const std::string& message) {
    if (!state().on) {
        return;
    }
    // The message goes in as an argument, not as the format, so percent signs in it are not
    // interpreted again.
    writeLog(detail::plainFormat("%@: %@::%@\n", lineTime(), kProduct, message));
}

void MyLog2(const char* format, std::span<const detail::FormatArg> args) {
    if (format == nullptr || !loggingEnabled()) {
        return;
    }
    logMessage(detail::formatWithArgs(format, args));
}

void logEchoedLine(const char* format, std::span<const detail::FormatArg> args) {
    // The previous value is put back rather than false, so echo that was already on stays on after
    // the line.
    const bool previous = setConsole(true);
    MyLog2(format, args);
    setConsole(previous);
}

void logError(int code) {
    if (code != 0) {
        MyLog("err: %d", code);
    }
}

void logError(const std::optional<std::string>& errorDescription,
              const std::optional<std::string>& label) {
    if (!errorDescription) {
        return;
    }
    if (label) {
        MyLog("%@: %@", *label, *errorDescription);
    } else {
        MyLog("%@", *errorDescription);
    }
}

void log(const plat::Value& object) {
    if (loggingEnabled()) {
        MyLog("%@", object);
    }
}

void log2(const plat::Value& object) {
    if (loggingEnabled()) {
        MyLog("\n%@", object);
    }
}

void logData(const plat::Value::Data& data) {
    // Arguments are evaluated before MyLog can test the switch; the outer check avoids converting
    // the data to text while logging is off.
    if (loggingEnabled()) {
        MyLog("%@", stringWithData(data));
    }
}

void logRect(double x, double y, double width, double height, bool millimetres) {
    // Points to millimetres, at 72 points and 25.4 mm to the inch: 144 becomes 50.8.
    const auto scale = [millimetres](double v) { return millimetres ? v * 25.4 / 72 : v; };
    MyLog("%.1f %.1f %.1f %.1f", scale(x), scale(y), scale(width), scale(height));
}

void logRect(const host::PMRect& rect, const std::optional<std::string>& label) {
    // The rectangle stores edges, so the size comes from differences: left 10 and right 110 print
    // a width of 100.0.
    MyLog("%@: %.1f %.1f %.1f %.1f", label, static_cast<float>(rect.left),
          static_cast<float>(rect.top), static_cast<float>(rect.right - rect.left),
          static_cast<float>(rect.bottom - rect.top));
}

void log(host::UID uid, const std::optional<std::string>& label) {
    MyLog("%@: %d", label, uid);
}

void logArc() {
    // Goes straight to the system log, whatever the on and echo switches say, and never into the
    // log file.
    plat::systemLog(kArc);
}

void setLogEchoSinkForTesting(std::function<void(std::string_view)> sink) {
    std::lock_guard lock(state().mutex);
    // An empty function brings back standard output, because echoBytes tests the sink before
    // calling it.
    state().echoSink = std::move(sink);
}

} // namespace qv
