#pragma once

#include "platform/ui/AlertRequest.h"

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// What the user interface showed and how it was answered, in order. Every driver keeps one, so
// tests and the command line can see what a person would have seen.
class Transcript {
public:
    enum class Kind {
        kAlert, // an alert and the button that answered it
        kBeep,
        kError,  // something went wrong in the UI itself: an unexpected alert, a failed script step
        kNote,   // free text from a driver
        kWindow, // a window as it was shown: its title and control values
        kPanel,  // an open or save panel and its answer
        kMenu,   // a context menu and the item chosen
        kPasteboard, // a write to a pasteboard: its name, type and text
        kOpenedFile, // a file, folder or URL handed to the workspace
    };

    struct Entry {
        Kind kind = Kind::kNote;
        std::string text;                  // errors and notes; the message for alerts
        std::optional<AlertRequest> alert; // kAlert only
        std::optional<AlertButton> answer; // kAlert only
    };

    void recordAlert(const AlertRequest& request, AlertButton answer);
    void recordBeep();
    void recordError(std::string text);
    void recordNote(std::string text);
    void recordWindow(std::string description);
    void recordPanel(std::string description);
    void recordMenu(std::string description);
    void recordPasteboardWrite(std::string description);
    void recordOpenedFile(std::string path);

    const std::vector<Entry>& entries() const { return entries_; }
    std::vector<AlertRequest> alerts() const;
    std::size_t beepCount() const;
    std::vector<std::string> errors() const;
    // The texts of the entries of one kind, in order.
    std::vector<std::string> texts(Kind kind) const;
    void clear() { entries_.clear(); }

    // One line per entry, for people and for the command line's output.
    std::string toText() const;

private:
    std::vector<Entry> entries_;
};

} // namespace plat
