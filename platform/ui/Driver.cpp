/*
 * Carries the UI's questions to a driver: the run methods for alerts, panels and context menus
 * call an overridable hook, record question and answer in the transcript and return the answer.
 * Alert and menu answers that match nothing on offer are replaced first, so the transcript and the
 * caller see the same result. Observers set during static initialisation feed pasteboard writes
 * and opened files into the transcript of the driver installed at that moment.
 */
#include "platform/ui/Driver.h"

#include "platform/core/Pasteboard.h"
#include "platform/core/Workspace.h"
#include "platform/ui/DefaultDriver.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/OpenPanel.h"
#include "platform/ui/Window.h"

#include <thread>

namespace plat {

namespace {

// Built on first use, so it works during static initialisation too. It returns a reference to the
// pointer itself, which lets install swap it.
std::shared_ptr<Driver>& currentSlot() {
    static std::shared_ptr<Driver> slot = std::make_shared<DefaultDriver>();
    return slot;
}

// The library is loaded on the main thread; the transcript belongs to it, so writes made by
// other threads (the export worker's named pasteboard) are not recorded.
const std::thread::id kMainThread = std::this_thread::get_id();

std::string quoted(const std::string& text) {
    return "\"" + text + "\"";
}

std::string describe(const SavePanel& panel) {
    std::string out = quoted(panel.title());
    if (!panel.message().empty()) {
        out += " " + quoted(panel.message());
    }
    if (!panel.prompt().empty()) {
        out += " prompt " + quoted(panel.prompt());
    }
    return out;
}

// Pasteboard writes and workspace openings reach the current driver's transcript.
const bool kBridged = [] {
    // kBridged exists for its initialiser, which registers both observers before main code needs
    // them.
    Pasteboard::setWriteObserver(
        [](const Pasteboard& board, std::string_view type, const Value& value) {
            if (std::this_thread::get_id() != kMainThread) {
                return;
            }
            std::string text;
            if (const auto* s = value.asString()) {
                text = *s;
            } else {
                // For a list, the string items are joined by newlines and other items are skipped:
                // "a" and "b" are recorded as two lines in one pair of quotes.
                for (const auto& item : value.items()) {
                    if (const auto* name = item.asString()) {
                        text += (text.empty() ? "" : "\n") + *name;
                    }
                }
            }
            // The temporary shared pointer keeps the driver alive until the recording is done.
            Driver::currentShared()->transcript().recordPasteboardWrite(
                board.name() + " " + std::string(type) + " " + quoted(text));
        });
    Workspace::setRequestObserver([](const WorkspaceRequest& request) {
        if (std::this_thread::get_id() != kMainThread ||
            (request.kind != WorkspaceRequest::Kind::kOpenFile &&
             request.kind != WorkspaceRequest::Kind::kOpenURL)) {
            return;
        }
        Driver::currentShared()->transcript().recordOpenedFile(request.target);
    });
    return true;
}();

} // namespace

AlertButton Driver::runAlert(const AlertRequest& request) {
    AlertButton answer = answerAlert(request);
    // With two shown buttons the values 0 and 1 stand and 2 becomes kFirst. The cast turns a
    // negative value into a huge one, so it is replaced as well.
    if (static_cast<std::size_t>(answer) >= request.shownButtons().size()) {
        answer = AlertButton::kFirst;
    }
    transcript_.recordAlert(request, answer);
    return answer;
}

void Driver::beep() {
    transcript_.recordBeep();
}

bool Driver::stepModal(ModalSession& session) {
    return modalStep(session);
}

void Driver::modalRunBegan(const Window& window) {
    transcript_.recordWindow(window.describe());
}

void Driver::modalRunEnded(const Window& window, long response) {
    transcript_.recordWindow(window.describe() + " -> " + std::to_string(response));
}

std::optional<std::string> Driver::runSavePanel(const SavePanel& panel) {
    auto answer = answerSavePanel(panel);
    transcript_.recordPanel("save " + describe(panel) + " -> " +
                            (answer ? quoted(*answer) : std::string("cancel")));
    return answer;
}

std::optional<std::vector<std::string>> Driver::runOpenPanel(const OpenPanel& panel) {
    auto answer = answerOpenPanel(panel);
    std::string shown;
    if (answer) {
        for (const auto& p : *answer) {
            shown += (shown.empty() ? "" : " ") + quoted(p);
        }
    }
    // An answer holding no paths leaves nothing after the arrow, which tells it apart from a
    // cancel.
    transcript_.recordPanel("open " + describe(panel) + " -> " + (answer ? shown : "cancel"));
    return answer;
}

std::optional<long> Driver::runContextMenu(const Menu& menu) {
    auto answer = answerContextMenu(menu);
    // An index without an item counts as a dismissal. This must come before the recording, which
    // dereferences the item.
    if (answer && !menu.itemAtIndex(*answer)) {
        answer.reset();
    }
    transcript_.recordMenu(quoted(menu.title()) + " -> " +
                           (answer ? quoted(menu.itemAtIndex(*answer)->title()) : "none"));
    return answer;
}

void Driver::reportError(const std::string& what) {
    transcript_.recordError(what);
}

bool Driver::modalStep(ModalSession&) {
    return false;
}

std::optional<std::string> Driver::answerSavePanel(const SavePanel&) {
    return std::nullopt;
}

std::optional<std::vector<std::string>> Driver::answerOpenPanel(const OpenPanel&) {
    return std::nullopt;
}

std::optional<long> Driver::answerContextMenu(const Menu&) {
    return std::nullopt;
}

Driver& Driver::current() {
    return *currentSlot();
}

std::shared_ptr<Driver> Driver::currentShared() {
    return currentSlot();
}

// The slot must never hold null, because current dereferences it unchecked; hence the replacement
// before the swap. After the swap the parameter holds the previous driver, and the caller gets it
// with its transcript intact.
std::shared_ptr<Driver> Driver::install(std::shared_ptr<Driver> driver) {
    if (!driver) {
        driver = std::make_shared<DefaultDriver>();
    }
    std::swap(currentSlot(), driver);
    return driver;
}

} // namespace plat
