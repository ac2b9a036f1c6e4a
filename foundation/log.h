#pragma once

#include "foundation/detail/plainFormat.h"
#include "host/Geometry.h"
#include "host/Types.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The diagnostic log file "Quorvane.txt" in the user's Documents folder. Logging is off until
// setupLog or setLogging switches it on; while it is off nothing is formatted or written. With
// echo on, each line also goes to standard output. Nothing here ever fails loudly: a line that
// cannot be written is lost.
namespace qv {

// Failure texts carry this mark (most after a tab of their own, as in "\t####\tgrouping failed!").
inline constexpr std::string_view kFailureMark = "####\t";

// Switches logging on and echo off, prepares the file in the Documents folder (or its
// subfolder) and writes the separator (unless `removeOld`) and the header.
void setupLog(bool removeOld, std::uint64_t maxSize, const std::optional<std::string>& subfolder);
void setLogging(bool on, bool echo);
// Sets echo and returns its previous value.
bool setConsole(bool echo);
std::optional<std::string> getLogPath();
// The user's Documents folder, or its subfolder, created when missing; nullopt when it cannot
// be made.
std::optional<std::string> documentsFolder(const std::optional<std::string>& subfolder);
// 0 removes the log file; otherwise a file larger than `maxSize` keeps only its last `maxSize`
// bytes (rewritten atomically).
void clearLog(std::uint64_t maxSize);
bool showLogFile();

// Appends the text unchanged ("(null)" for none) when logging is on; never creates the file.
void writeLog(const std::optional<std::string>& text);

bool loggingEnabled();
// One log line "HH:mm:ss.SSS: Quorvane::<message>\n".
void logMessage(const std::string& message);

void MyLog2(const char* format, std::span<const detail::FormatArg> args);

template <class... Args>
void MyLog(const char* format, const Args&... args) {
    if (format == nullptr || !loggingEnabled()) {
        return;
    }
    logMessage(detail::plainFormat(format, args...));
}

template <class... Args>
void MyLog(const std::optional<std::string>& format, const Args&... args) {
    if (!format || !loggingEnabled()) {
        return;
    }
    logMessage(detail::plainFormat(*format, args...));
}

template <class... Args>
void dprintf(const char* format, const Args&... args) {
    MyLog(format, args...);
}

// Echoed to standard output whatever the echo switch.
void logEchoedLine(const char* format, std::span<const detail::FormatArg> args);
template <class... Args>
void MyLog1(const char* format, const Args&... args) {
    if (format == nullptr || !loggingEnabled()) {
        return;
    }
    const std::array<detail::FormatArg, sizeof...(Args)> list{detail::FormatArg(args)...};
    logEchoedLine(format, list);
}

// The debug entry point: writes nothing.
template <class... Args>
void MyLogD(const char*, const Args&...) {}

// "err: <code>"; nothing for 0.
void logError(int code);
// "<label>: <description>", or the description alone; nothing for no error.
void logError(const std::optional<std::string>& errorDescription,
              const std::optional<std::string>& label = std::nullopt);
void log(const plat::Value& object);
void log2(const plat::Value& object);
void logData(const plat::Value::Data& data);
// "%.1f %.1f %.1f %.1f" of x, y, width, height; in millimetres with `millimetres`.
void logRect(double x, double y, double width, double height, bool millimetres);
template <class Rect>
requires requires(const Rect& r) {
    r.origin.x;
    r.size.width;
}
void logRect(const Rect& rect, bool millimetres) {
    logRect(rect.origin.x, rect.origin.y, rect.size.width, rect.size.height, millimetres);
}
template <class Rect>
void logRects(const std::vector<Rect>& rects, bool millimetres) {
    for (const auto& r : rects) {
        logRect(r, millimetres);
    }
}
// "[location length]" of either range type.
template <class Range>
requires requires(const Range& r) {
    r.location;
    r.length;
}
void logRange(const Range& range) {
    MyLog("[%zd %zd]", static_cast<std::int64_t>(range.location),
          static_cast<std::int64_t>(range.length));
}
// "<label>: left top width height", each taken to single precision first.
void logRect(const host::PMRect& rect, const std::optional<std::string>& label);
void log(host::UID uid, const std::optional<std::string>& label);
// "ARC: YES" to the system log (the model plug-in's build: "ARC: NO").
void logArc();

// Where echoed lines go; standard output unless a test sets another.
void setLogEchoSinkForTesting(std::function<void(std::string_view)> sink);

} // namespace qv
