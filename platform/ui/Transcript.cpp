/*
 * Collects user interface events in one append-only list and reads them back by kind or as text.
 * Each record method adds one entry, so the list order is the call order. The queries scan the
 * whole list and return copies, which stay valid after later records or a clear.
 */
#include "platform/ui/Transcript.h"

namespace plat {

void Transcript::recordAlert(const AlertRequest& request, AlertButton answer) {
    // The message is stored twice, so texts(Kind::kAlert) and toText can use the text field as for
    // other kinds, while the full request stays available to alerts().
    entries_.push_back(Entry{Kind::kAlert, request.message, request, answer});
}

void Transcript::recordBeep() {
    entries_.push_back(Entry{Kind::kBeep, {}, {}, {}});
}

void Transcript::recordError(std::string text) {
    entries_.push_back(Entry{Kind::kError, std::move(text), {}, {}});
}

void Transcript::recordNote(std::string text) {
    entries_.push_back(Entry{Kind::kNote, std::move(text), {}, {}});
}

void Transcript::recordWindow(std::string description) {
    entries_.push_back(Entry{Kind::kWindow, std::move(description), {}, {}});
}

void Transcript::recordPanel(std::string description) {
    entries_.push_back(Entry{Kind::kPanel, std::move(description), {}, {}});
}

void Transcript::recordMenu(std::string description) {
    entries_.push_back(Entry{Kind::kMenu, std::move(description), {}, {}});
}

void Transcript::recordPasteboardWrite(std::string description) {
    entries_.push_back(Entry{Kind::kPasteboard, std::move(description), {}, {}});
}

void Transcript::recordOpenedFile(std::string path) {
    entries_.push_back(Entry{Kind::kOpenedFile, std::move(path), {}, {}});
}

std::vector<std::string> Transcript::texts(Kind kind) const {
    std::vector<std::string> out;
    for (const Entry& e : entries_) {
        if (e.kind == kind) {
            out.push_back(e.text);
        }
    }
    return out;
}

std::vector<AlertRequest> Transcript::alerts() const {
    std::vector<AlertRequest> out;
    for (const Entry& e : entries_) {
        // The optional is tested as well as the kind, since dereferencing an empty one is
        // undefined.
        if (e.kind == Kind::kAlert && e.alert) {
            out.push_back(*e.alert);
        }
    }
    return out;
}

std::size_t Transcript::beepCount() const {
    std::size_t n = 0;
    for (const Entry& e : entries_) {
        n += e.kind == Kind::kBeep ? 1 : 0;
    }
    return n;
}

std::vector<std::string> Transcript::errors() const {
    return texts(Kind::kError);
}

// Optional parts of an alert are left out when absent. With key "k", message "Delete?",
// informative text "No undo." and an answer shown as "OK", the line is: alert [k]: Delete? | No
// undo. -> OK
std::string Transcript::toText() const {
    std::string out;
    for (const Entry& e : entries_) {
        // There is no default case: a kind added without a case here would print as an empty line.
        switch (e.kind) {
        case Kind::kAlert: {
            out += "alert";
            if (e.alert && e.alert->key) {
                out += " [" + *e.alert->key + "]";
            }
            out += ": " + e.text;
            if (e.alert && !e.alert->informativeText.empty()) {
                out += " | " + e.alert->informativeText;
            }
            if (e.alert && e.answer) {
                const auto shown = e.alert->shownButtons();
                const auto i = static_cast<std::size_t>(*e.answer);
                // The answer's numeric value indexes the shown titles. With two titles, value 1
                // prints the second, and value 2 is out of range and prints "?" instead of reading
                // past the end.
                out += " -> " + (i < shown.size() ? shown[i] : std::string("?"));
            }
            break;
        }
        case Kind::kBeep:
            out += "beep";
            break;
        case Kind::kError:
            out += "error: " + e.text;
            break;
        case Kind::kNote:
            out += "note: " + e.text;
            break;
        case Kind::kWindow:
            out += "window " + e.text;
            break;
        case Kind::kPanel:
            out += "panel " + e.text;
            break;
        case Kind::kMenu:
            out += "menu " + e.text;
            break;
        case Kind::kPasteboard:
            out += "pasteboard " + e.text;
            break;
        case Kind::kOpenedFile:
            out += "opened " + e.text;
            break;
        }
        out += '\n';
    }
    return out;
}

} // namespace plat
