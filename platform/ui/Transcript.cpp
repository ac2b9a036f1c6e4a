#include "platform/ui/Transcript.h"

namespace plat {

void Transcript::recordAlert(const AlertRequest& request, AlertButton answer) {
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

std::vector<AlertRequest> Transcript::alerts() const {
    std::vector<AlertRequest> out;
    for (const Entry& e : entries_) {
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
    std::vector<std::string> out;
    for (const Entry& e : entries_) {
        if (e.kind == Kind::kError) {
            out.push_back(e.text);
        }
    }
    return out;
}

std::string Transcript::toText() const {
    std::string out;
    for (const Entry& e : entries_) {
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
        }
        out += '\n';
    }
    return out;
}

} // namespace plat
