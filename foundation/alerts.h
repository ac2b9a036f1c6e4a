#pragma once

#include "foundation/strings.h"

#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

// The one alert in the house style and the message boxes built on it. Alerts go to the UI
// driver (plat::Alert); they are modal and run on the main thread. In the model plug-in
// (QV_MODEL_PLUGIN) there is no user interface: every alert writes one system-log line, its
// message key (or the message when it has none), answers the default button (1), and may come
// from any thread.
//
// Texts that come from outside (an exception's description, a file name, a data value) are
// shown as they are: only texts looked up in the string table serve as formats.
namespace qv {

// Shows the alert: message, informative text (verbatim; nil is empty), default, alternate and
// other button titles (nil default: the standard OK; nil alternate or other: no such button).
// Returns 1, 0 or -1 for the button pressed; while silent, 1 at once with nothing shown.
int runAlertPanel(const std::optional<std::string>& message,
                  const std::optional<std::string>& informative,
                  const std::optional<std::string>& defaultButton,
                  const std::optional<std::string>& alternateButton,
                  const std::optional<std::string>& otherButton);

// The second text of the next alert that is shown (nil clears it).
void setMsg2(std::optional<std::string> text);
// The same from the table text of a key, formatted with the arguments.
template <class... Args>
void setMsg2(const char* key, const Args&... args) {
    setMsg2(key == nullptr
                ? std::nullopt
                : std::optional<std::string>(stringWithFormat(stringForKey(key), args...)));
}

// While set, no alert is shown. Returns the previous setting.
bool setSilent(bool silent);

// Brings the application with that bundle identifier to the front (nil: this product).
void setFrontProcess(const std::optional<std::string>& bundleIdentifier);

// The system beep.
void beep();

namespace detail {
// An alert with the standard button, informative text from setMsg2 and the key recorded for
// the transcript.
void showMessage(const std::string& message, const std::optional<std::string>& key);
// A text from outside shown exactly as it is.
void showVerbatim(const std::string& text);
int ask(const std::string& message, const std::optional<std::string>& key,
        const std::optional<std::string>& defaultButton,
        const std::optional<std::string>& alternateButton,
        const std::optional<std::string>& otherButton);
} // namespace detail

// A program-owned format applied to the arguments; a nil format shows nothing.
template <class... Args>
void msgBox(const std::optional<std::string>& format, const Args&... args) {
    if (format) {
        detail::showMessage(stringWithFormat(*format, args...), std::nullopt);
    }
}
// The table text of a key used as the format.
template <class... Args>
void msgBox(const char* key, const Args&... args) {
    if (key == nullptr) {
        return;
    }
    detail::showMessage(stringWithFormat(stringForKey(key), args...), std::string(key));
}
// The exception's description, verbatim.
void msgBox(const std::exception& exception);
// The error's description, verbatim.
void msgBoxWithError(const std::error_code& error);

// Yes/no with the text unchanged; true for "yes".
bool msgBoxYesNo(const std::string& text);
template <class... Args>
bool msgBoxYesNo(const char* key, const Args&... args) {
    if (key == nullptr) {
        return false;
    }
    return detail::ask(stringWithFormat(stringForKey(key), args...), std::string(key),
                       stringForKey("yes"), stringForKey("no"), std::nullopt) == 1;
}
template <class... Args>
bool msgBoxOkCancel(const char* key, const Args&... args) {
    if (key == nullptr) {
        return false;
    }
    return detail::ask(stringWithFormat(stringForKey(key), args...), std::string(key),
                       stringForKey("ok"), stringForKey("cancel"), std::nullopt) == 1;
}
// 1 yes, 0 no, -1 cancel.
template <class... Args>
int msgBoxYesNoCancel(const char* key, const Args&... args) {
    if (key == nullptr) {
        return -1;
    }
    return detail::ask(stringWithFormat(stringForKey(key), args...), std::string(key),
                       stringForKey("yes"), stringForKey("no"), stringForKey("cancel"));
}
// 1 yes, 0 ignore, -1 no.
template <class... Args>
int msgBoxYesNoIgnore(const char* key, const Args&... args) {
    if (key == nullptr) {
        return -1;
    }
    return detail::ask(stringWithFormat(stringForKey(key), args...), std::string(key),
                       stringForKey("yes"), stringForKey("ignore"), stringForKey("no"));
}

} // namespace qv
