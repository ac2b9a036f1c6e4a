/*
 * Turns the text of a script into queued steps and plays them. fromFile() reads the text and hands
 * it to fromText(), which cuts it into lines and lets addStep() parse each one and call the
 * matching queueing method of the base class. The whole script is parsed before a driver is handed
 * out, so a malformed line yields no driver and a message instead of a run that stops halfway.
 * While a modal window runs, modalStep() plays the queued steps and, once they are used up,
 * cancels.
 */
#include "platform/ui/ScriptFileDriver.h"

#include "platform/core/fileSystem.h"
#include "platform/ui/detail/modalAnswers.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <sstream>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace plat {

namespace {

// A type of its own, so that fromText() turns only malformed lines into messages and lets other
// exceptions pass.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The result is a view into the caller's text, which must outlive it. A carriage return is dropped
// at the end only, which lets files with CRLF line ends parse like others.
std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
        s.remove_prefix(1);
    }
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) {
        s.remove_suffix(1);
    }
    return s;
}

// Splits off the first word.
std::string_view word(std::string_view& rest) {
    rest = trim(rest);
    size_t end = 0;
    while (end < rest.size() && rest[end] != ' ' && rest[end] != '\t') {
        ++end;
    }
    std::string_view w = rest.substr(0, end);
    // Only the ends of the remainder are trimmed, so spacing inside a free text stays. From "text
    // 5 Two  words" the verb and then "5" are taken, and "Two  words" is left with both spaces.
    rest = trim(rest.substr(end));
    return w;
}

long integer(std::string_view text, const char* what) {
    long v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    // The whole word must be used up: "12a" stops at the "a" and is refused, as is a number too
    // large for a long. A leading minus is taken, a leading plus is not.
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) {
        throw ScriptError(std::string(what) + " must be an integer, not \"" + std::string(text) +
                          "\"");
    }
    return v;
}

ControlRef control(std::string_view text) {
    if (text.empty()) {
        throw ScriptError("a control (tag or identifier) is missing");
    }
    // A word made only of digits and minus signs is read as a tag, so "10-2" is an error and not
    // an identifier, while "a5" is an identifier.
    if (text.find_first_not_of("-0123456789") == std::string_view::npos) {
        return ControlRef(integer(text, "a tag"));
    }
    return ControlRef(std::string(text));
}

ModifierFlags modifiers(std::string_view text) {
    ModifierFlags out = ModifierFlags::kNone;
    // The modifiers may be left out after a key, so an empty word counts as none.
    if (text.empty() || text == "none") {
        return out;
    }
    std::istringstream in{std::string(text)};
    for (std::string m; std::getline(in, m, ',');) {
        if (m == "command") {
            out = out | ModifierFlags::kCommand;
        } else if (m == "shift") {
            out = out | ModifierFlags::kShift;
        } else if (m == "option") {
            out = out | ModifierFlags::kOption;
        } else if (m == "control") {
            out = out | ModifierFlags::kControl;
        } else {
            throw ScriptError("unknown modifier \"" + m + "\"");
        }
    }
    return out;
}

// Tab-separated paths, each made absolute against the working folder as a panel answers.
std::vector<std::string> panelPaths(std::string_view list) {
    std::vector<std::string> paths;
    while (true) {
        // A tab separates paths because a path may contain spaces. Without a tab, substr() takes
        // the whole rest as the last path.
        const std::size_t tab = list.find('\t');
        const std::string_view one = trim(list.substr(0, tab));
        if (one.empty()) {
            throw ScriptError("open has an empty path");
        }
        // The overload with an error code is used because the exception of the other one is not a
        // ScriptError and would pass through fromText().
        std::error_code ec;
        const std::filesystem::path path = std::filesystem::absolute(std::string(one), ec);
        if (ec) {
            throw ScriptError("open cannot make \"" + std::string(one) + "\" absolute");
        }
        // Folds "." and ".." by text alone, so "/a/../b" becomes "/b" without looking at the disk
        // or following links.
        paths.push_back(path.lexically_normal().string());
        if (tab == std::string_view::npos) {
            return paths;
        }
        list.remove_prefix(tab + 1);
    }
}

void addStep(ScriptFileDriver& d, std::string_view line) {
    std::string_view rest = line;
    const std::string_view verb = word(rest);
    // Holds rest by reference, so it tests what is left at the moment of the call. Verbs whose
    // last argument is free text up to the end of the line do not call it.
    auto needNothingMore = [&rest]() {
        if (!rest.empty()) {
            throw ScriptError("unexpected \"" + std::string(rest) + "\"");
        }
    };
    if (verb == "alert") {
        const long button = integer(word(rest), "the button");
        if (button < 1 || button > 3) {
            throw ScriptError("the button is 1, 2 or 3");
        }
        // The script counts buttons from 1 and the enum value is one less, so "alert 2" casts 1.
        // The remaining text is what the alert must match; when empty, it matches every alert.
        d.expectAlert(static_cast<AlertButton>(button - 1), std::string(rest));
    } else if (verb == "window") {
        d.expectWindow(std::string(rest));
    } else if (verb == "text") {
        // Taken in a statement of its own because word() shortens rest. Inside the call below, the
        // order in which the two arguments are evaluated would not be fixed.
        auto c = control(word(rest));
        d.setText(c, std::string(rest));
    } else if (verb == "value" || verb == "state") {
        auto c = control(word(rest));
        const long v = integer(word(rest), "the value");
        needNothingMore();
        verb == "value" ? d.setValue(c, v) : d.setState(c, v);
    } else if (verb == "select") {
        auto c = control(word(rest));
        std::set<long> rows;
        const std::string_view list = word(rest);
        needNothingMore();
        // "none" leaves the set empty, which clears the table's selection when played. A list such
        // as "3,1,3" becomes the rows 1 and 3, since a set drops repeats and sorts.
        if (list != "none") {
            std::istringstream in{std::string(list)};
            for (std::string r; std::getline(in, r, ',');) {
                rows.insert(integer(r, "a row"));
            }
        }
        d.selectRows(c, rows);
    } else if (verb == "click") {
        auto c = control(word(rest));
        needNothingMore();
        d.click(c);
    } else if (verb == "doubleclick") {
        auto c = control(word(rest));
        const long row = integer(word(rest), "the row");
        needNothingMore();
        d.doubleClick(c, row);
    } else if (verb == "key") {
        std::string_view key = word(rest);
        const ModifierFlags m = modifiers(word(rest));
        needNothingMore();
        // Three names stand for keys that cannot be typed into a script line; other words are sent
        // as their own characters.
        std::string chars = key == "return"   ? std::string(kReturnKey)
                            : key == "escape" ? std::string(kEscapeKey)
                            : key == "tab"    ? std::string(kTabKey)
                                              : std::string(key);
        if (chars.empty()) {
            throw ScriptError("key needs a key");
        }
        d.pressKey(chars, m);
    } else if (verb == "mouse") {
        if (rest.empty()) {
            throw ScriptError("mouse needs a window title or none");
        }
        d.moveMouse(rest == "none" ? std::nullopt : std::optional<std::string>(std::string(rest)));
        rest = {};
    } else if (verb == "modifiers") {
        const ModifierFlags m = modifiers(word(rest));
        needNothingMore();
        d.holdModifiers(m);
    } else if (verb == "wait") {
        const std::string_view text = word(rest);
        needNothingMore();
        double seconds = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), seconds);
        // std::from_chars also reads "inf" and "nan" as numbers, so a separate test for a finite
        // value is needed.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() ||
            !std::isfinite(seconds) || seconds < 0) {
            throw ScriptError("wait needs seconds, not \"" + std::string(text) + "\"");
        }
        d.wait(seconds);
    } else if (verb == "accessory") {
        auto c = control(word(rest));
        d.fillAccessory(c, std::string(rest));
    } else if (verb == "open") {
        if (rest.empty()) {
            throw ScriptError("open needs a path or cancel");
        }
        // An empty list is the base class's sign for a cancelled open panel. A file that is really
        // named "cancel" can be given as "./cancel".
        d.expectOpenPanel(rest == "cancel" ? std::vector<std::string>() : panelPaths(rest));
    } else if (verb == "save") {
        if (rest.empty()) {
            throw ScriptError("save needs a path or cancel");
        }
        // Here cancelling is an absent path, not an empty one.
        d.expectSavePanel(rest == "cancel" ? std::nullopt
                                           : std::optional<std::string>(std::string(rest)));
    } else if (verb == "menu") {
        if (rest.empty()) {
            throw ScriptError("menu needs an item title or none");
        }
        d.chooseMenuItem(rest == "none" ? std::nullopt
                                        : std::optional<std::string>(std::string(rest)));
    } else {
        throw ScriptError("unknown step \"" + std::string(verb) + "\"");
    }
}

} // namespace

std::shared_ptr<ScriptFileDriver> ScriptFileDriver::fromText(std::string_view script,
                                                             std::string& error,
                                                             const ScriptLimits& limits) {
    // Cleared first, so after a success the caller finds no message from an earlier attempt.
    error.clear();
    if (script.size() > limits.maxBytes) {
        error = "script larger than " + std::to_string(limits.maxBytes) + " bytes";
        return nullptr;
    }
    auto driver = std::make_shared<ScriptFileDriver>();
    size_t lineNumber = 0;
    size_t steps = 0;
    while (!script.empty()) {
        // Blank and comment lines are counted too, so the number in a message is the one an editor
        // shows. The count of steps leaves them out.
        ++lineNumber;
        const size_t end = script.find('\n');
        std::string_view line = trim(script.substr(0, end));
        script = end == std::string_view::npos ? std::string_view() : script.substr(end + 1);
        // A '#' starts a comment only as the first character of a trimmed line; later in a line it
        // belongs to the step's text.
        if (line.empty() || line.front() == '#') {
            continue;
        }
        if (++steps > limits.maxSteps) {
            error = "more than " + std::to_string(limits.maxSteps) + " steps";
            return nullptr;
        }
        try {
            addStep(*driver, line);
        } catch (const ScriptError& e) {
            error = "line " + std::to_string(lineNumber) + ": " + e.what();
            // The half-built driver must not report its steps as never done.
            driver->clearSteps();
            return nullptr;
        }
    }
    return driver;
}

std::shared_ptr<ScriptFileDriver> ScriptFileDriver::fromFile(const std::filesystem::path& path,
                                                             std::string& error,
                                                             const ScriptLimits& limits) {
    std::string why;
    auto text = readFile(path.string(), &why, limits.maxBytes);
    if (!text) {
        error = "cannot read script " + path.string() + ": " + why;
        return nullptr;
    }
    auto driver = fromText(*text, error, limits);
    if (!driver) {
        error = path.filename().string() + ": " + error;
    }
    return driver;
}

// The switch to cancelling happens only when the queue is empty. With an alert or panel step next
// in line, the base class is still asked and returns false without using that step up.
bool ScriptFileDriver::modalStep(ModalSession& session) {
    if (pendingSteps() > 0) {
        return ScriptedDriver::modalStep(session);
    }
    return detail::cancelModalWindow(*this, session);
}

} // namespace plat
