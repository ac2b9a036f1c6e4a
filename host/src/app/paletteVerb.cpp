// quorvane palette: a document in a window with the UI plug-in's palette on screen, driven by
// the command line's driver, then printed. The host reaches the plug-in only as a host does:
// through its menu action and its script provider.
#include "appVerbs.h"

#include "host/ActionManager.h"
#include "host/Application.h"
#include "host/DocFileHandler.h"
#include "host/DocumentCommands.h"
#include "host/IDataBase.h"
#include "host/IScriptProvider.h"
#include "host/InterfacePtr.h"
#include "host/ServiceRegistry.h"
#include "host/Window.h"
#include "host/documentDump.h"
#include "host/pageItemUtils.h"
#include "platform/core/Pasteboard.h"
#include "platform/core/RunLoop.h"
#include "platform/core/fileSystem.h"
#include "platform/ui/Application.h"
#include "platform/ui/ScriptFileDriver.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowPrinter.h"

#include <charconv>
#include <limits>

namespace quorvane {

// The UI plug-in's palette command (its show and hide action).
constexpr host::ActionID kPaletteAction = 0x1598A1;

namespace {

// Offers the request to every script provider until one knows it. kInvalidItem when none does.
host::ErrorCode callScript(const std::string& name, const std::vector<std::string>& args,
                           std::string& reply) {
    // kInvalidItem from a provider means it does not know the request, and the next one is asked.
    // Any other code, an error included, is the final answer, so a request that failed is not
    // tried again elsewhere.
    for (const auto& boss :
         host::GetApplication().serviceRegistry().providers(host::kService::kScriptProvider)) {
        host::InterfacePtr<host::IScriptProvider> provider(boss.get());
        // A registered boss without the script interface is passed over.
        if (!provider) {
            continue;
        }
        const host::ErrorCode e = provider->HandleRequest(name, args, reply);
        if (e != host::kInvalidItem) {
            return e;
        }
    }
    // Replaces whatever a provider that declined may have left in the reply.
    reply = "no plug-in answers \"" + name + "\"";
    return host::kInvalidItem;
}

} // namespace

// For the other verbs. An unknown request and a failed one both give false, and the reply holds
// the reason to print.
bool callScriptProviders(const std::string& name, const std::vector<std::string>& args,
                         std::string& reply) {
    return callScript(name, args, reply) == host::kSuccess;
}

bool paletteShown() {
    host::ActionManager& actions = host::GetApplication().actionManager();
    // The check mark is read only after the states are updated; otherwise it could be left over
    // from before the palette opened or closed.
    actions.UpdateActionStates(nullptr);
    return actions.IsChecked(kPaletteAction);
}

void runClock(double seconds) {
    plat::RunLoop& loop = plat::RunLoop::main();
    // The loop takes an end time, not a duration, and it is reckoned from the loop's own clock: at
    // 100.0, a call with 0.5 runs until 100.5.
    loop.runMode(plat::RunLoop::kDefaultMode, loop.now() + seconds, false);
}

// One action both shows and hides, so callers ask paletteShown first.
void showOrHidePalette() {
    host::GetApplication().actionManager().PerformAction(nullptr, kPaletteAction);
}

bool uiPlugInLoaded() {
    // The plug-in is recognised by its palette action being registered, so this is meaningful only
    // once the bundles have been loaded and started.
    return host::GetApplication().actionManager().GetAction(kPaletteAction) != nullptr;
}

// All or nothing: one bad UID returns before Select is called, and the selection stays as it was.
bool selectItems(host::Window& window, const std::vector<std::string>& uids, std::ostream& err) {
    host::IDataBase* db = window.document().GetDataBase();
    host::UIDList list(db);
    for (const std::string& text : uids) {
        host::UID uid = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), uid);
        // The whole text must be a number. "12a" leaves the end pointer at the "a", a number too
        // large sets the error code, and "12 " fails because of the blank. Zero is refused before
        // the database is asked.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size() || uid == 0 ||
            db->instantiate(uid) == nullptr) {
            err << "quorvane: --select: no item with UID \"" << text << "\"\n";
            return false;
        }
        list.Append(uid);
    }
    if (window.selection().Select(list, 0, 0) != host::kSuccess) {
        err << "quorvane: --select: these items cannot be selected together\n";
        return false;
    }
    return true;
}

bool saveDocumentCopy(const host::UIDRef& doc, const std::filesystem::path& path,
                      std::ostream& err) {
    const host::IDFile copy(std::filesystem::absolute(path).string());
    host::DocFileHandler* files = host::GetApplication().docFileHandler(doc);
    // SaveACopy's outcome is read from the global error code, so an older error must be cleared
    // first.
    host::ClearGlobalErrorCode();
    if (files != nullptr) {
        files->SaveACopy(doc, &copy, host::K2::kSuppressUI);
    }
    // A document without a file handler would leave the error code clear, so it is tested for
    // separately.
    if (files == nullptr || host::GetGlobalErrorCode() != host::kSuccess) {
        err << "quorvane: the copy cannot be saved to " << path.string() << "\n";
        return false;
    }
    return true;
}

namespace {

// A request's words: blanks separate them, double quotes keep blanks inside one.
std::vector<std::string> words(const std::string& request) {
    std::vector<std::string> out;
    std::string current;
    bool quoted = false;
    // Kept apart from the text so that a pair of quotes with nothing between them still makes a
    // word. For example, find "a b" "" gives three words: find, a b, and an empty one.
    bool inWord = false;
    for (char c : request) {
        if (c == '"') {
            // Quotes are dropped and may open in the middle of a word: a"b c" is the single word
            // ab c. There is no escape for a quote, and one left open runs to the end of the
            // request.
            quoted = !quoted;
            inWord = true;
        } else if ((c == ' ' || c == '\t') && !quoted) {
            if (inWord) {
                out.push_back(std::move(current));
                // A string that was moved from has no certain content, so it is cleared before the
                // next word.
                current.clear();
                inWord = false;
            }
        } else {
            current += c;
            inWord = true;
        }
    }
    // The last word has no blank after it to end it.
    if (inWord) {
        out.push_back(std::move(current));
    }
    return out;
}

// The arguments go over as they are: a path is never split or re-read as words.
bool call(const std::string& name, const std::vector<std::string>& args, std::ostream& out,
          std::ostream& err) {
    // Only for the messages. The provider receives the arguments as separate strings, so an
    // argument with blanks looks split here but is not.
    std::string shown = name;
    for (const std::string& a : args) {
        shown += " " + a;
    }
    std::string reply;
    if (callScript(name, args, reply) != host::kSuccess) {
        err << "quorvane: " << shown << ": " << reply << "\n";
        return false;
    }
    out << "call " << shown << ": " << reply << "\n";
    return true;
}

// A request of the command line: its first word names it.
bool call(const std::string& request, std::ostream& out, std::ostream& err) {
    const std::vector<std::string> w = words(request);
    // Only a request of nothing but blanks ends up here; a pair of empty quotes counts as a word.
    if (w.empty()) {
        err << "quorvane: --call needs a request\n";
        return false;
    }
    return call(w[0], std::vector<std::string>(w.begin() + 1, w.end()), out, err);
}

// The selection belongs to a window, so the document needs one. The first of its windows is used,
// the same one that caret uses.
bool select(const host::UIDRef& doc, const std::vector<std::string>& uids, std::ostream& err) {
    std::vector<host::Window*> windows = host::GetApplication().windowsOf(doc);
    if (windows.empty()) {
        err << "quorvane: the document has no window to select in\n";
        return false;
    }
    return selectItems(*windows.front(), uids, err);
}

// A pasted text larger than this is not what a palette test means.
constexpr std::uint64_t kMaxPasteBytes = std::uint64_t{64} << 20;

bool paste(const std::filesystem::path& file, std::ostream& err) {
    std::string why;
    // The limit is 64 << 20, which is 67,108,864 bytes. Over the limit or unreadable, the file
    // gives no text, and the pasteboard is left as it was.
    const auto text = plat::readFile(file.string(), &why, kMaxPasteBytes);
    if (!text) {
        err << "quorvane: --paste: " << file.string() << ": " << why << "\n";
        return false;
    }
    auto board = plat::Pasteboard::general();
    board->clearContents();
    board->setString(*text);
    return true;
}

// True only if the whole text is one number that fits the type, so blanks and trailing characters
// fail. The caller must not use the output after false.
template <class Number>
bool number(std::string_view text, Number& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// "FRAME:INDEX": a caret at the index of the text frame's story.
bool caret(const host::UIDRef& doc, const std::string& where, std::ostream& err) {
    const std::size_t colon = where.find(':');
    host::UID frame = 0;
    std::int32_t index = 0;
    // "12:5" is frame 12, index 5. A missing colon is tested first, because the substrings depend
    // on its position. In "1:2:3" the part after the first colon is "2:3", which is no number. The
    // index type is signed, so "-1" parses and needs its own test.
    if (colon == std::string::npos || !number(std::string_view(where).substr(0, colon), frame) ||
        !number(std::string_view(where).substr(colon + 1), index) || index < 0) {
        err << "quorvane: --caret takes FRAME:INDEX, not \"" << where << "\"\n";
        return false;
    }
    // Zero and unknown UIDs are sorted out before storyForFrame, which is called only for an item
    // that exists. A frame without a story ends in the same message.
    const host::UID story = frame == 0 || doc.GetDataBase()->instantiate(frame) == nullptr
                                ? host::kInvalidUID
                                : host::storyForFrame(host::UIDRef(doc.GetDataBase(), frame));
    if (story == host::kInvalidUID) {
        err << "quorvane: --caret: no text frame with UID " << frame << "\n";
        return false;
    }
    std::vector<host::Window*> windows = host::GetApplication().windowsOf(doc);
    // The same index for start and end makes a caret instead of a range of text.
    if (windows.empty() ||
        windows.front()->selection().SelectText(host::UIDRef(doc.GetDataBase(), story), index,
                                                index) != host::kSuccess) {
        err << "quorvane: --caret: the story cannot take a caret\n";
        return false;
    }
    return true;
}

// The window steps of the script, acted out on the front window until one is not a window
// step; whatever is left over is reported by verifyDone.
void playScript(plat::ScriptFileDriver& driver) {
    while (driver.pendingSteps() > 0) {
        // The list is fetched anew for each step, because a step may open or close a window and
        // change which one is in front.
        const auto windows = plat::Application::shared().windows();
        if (windows.empty() || !driver.performNextStep(*windows.front())) {
            break;
        }
    }
    // Called on every path out of the loop, also when there were no steps, so that questions the
    // script expected but never met are noted as well.
    driver.verifyDone();
}

} // namespace

// Null means the script could not be read, and the reason has been printed. Without --script there
// is still a driver, so dialogs raised during start-up are met by it.
std::shared_ptr<plat::ScriptFileDriver> paletteDriver(const PaletteRequest& request,
                                                      std::ostream& err) {
    std::string error;
    auto driver = request.script ? plat::ScriptFileDriver::fromFile(*request.script, error)
                                 : plat::ScriptFileDriver::fromText("", error);
    if (!driver) {
        err << "quorvane: " << error << "\n";
    }
    return driver;
}

// Up to the data source, a failed step returns at once. From the showing of the palette on,
// failures only clear the ok flag, so the screen and transcript are still printed and show what
// went wrong. The driver must already be active, as main arranges.
int runPalette(const PaletteRequest& request, plat::ScriptFileDriver& driver, std::ostream& out,
               std::ostream& err) {
    host::Application& app = host::GetApplication();
    if (!uiPlugInLoaded()) {
        err << "quorvane: no UI plug-in is loaded (QuorvaneUI.bundle in the plug-ins folder)\n";
        return kExitFailure;
    }
    // Done before the document opens, so the text is already on the pasteboard for everything that
    // follows.
    if (request.paste && !paste(*request.paste, err)) {
        return kExitFailure;
    }
    host::UIDRef doc;
    const host::ErrorCode opened = app.documentCommands().Open(
        doc, host::IDFile(std::filesystem::absolute(request.doc).lexically_normal().string()),
        host::K2::kSuppressUI, 0, 0, true);
    if (opened != host::kSuccess || doc.GetDataBase() == nullptr) {
        err << "quorvane: " << request.doc.string() << ": cannot be opened (error " << opened
            << ")\n";
        return kExitFailure;
    }
    // The provider takes the mode as text: "1" for text-frame and "0" for document.
    if (request.mode && !call("setMode", {*request.mode == "text-frame" ? "1" : "0"}, out, err)) {
        return kExitFailure;
    }
    if (!request.select.empty() && !select(doc, request.select, err)) {
        return kExitFailure;
    }
    // Comes after --select, so with both options the caret is the last to be set.
    if (request.caret && !caret(doc, *request.caret, err)) {
        return kExitFailure;
    }
    // The source is set before the palette is shown by the menu, so a palette opened here finds
    // the data in place.
    if (request.data) {
        std::vector<std::string> args{request.data->string()};
        if (request.sheet) {
            args.push_back(*request.sheet);
        }
        if (!call("setDataSource", args, out, err)) {
            return kExitFailure;
        }
    }
    // A palette that opened at start-up stays; otherwise the menu command shows it.
    if (paletteShown()) {
        out << "palette: open at start-up\n";
    } else {
        out << "palette: shown by the menu command\n";
        showOrHidePalette();
    }
    // Lets timers and other work of the run loop happen before the palette is judged to be shown.
    runClock(request.wait);
    bool ok = paletteShown();
    if (!ok) {
        err << "quorvane: the palette is not shown\n";
    }
    for (const std::string& c : request.calls) {
        // The call stands on the left of the && so that every request runs, even after an earlier
        // one failed. The other way round, the first failure would skip the rest.
        ok = call(c, out, err) && ok;
    }
    if (!request.calls.empty()) {
        runClock(request.wait);
    }
    // Counted before the script plays, because playing uses the steps up. The extra wait is given
    // only if there were any.
    const std::size_t steps = driver.pendingSteps();
    playScript(driver);
    if (steps > 0) {
        runClock(request.wait);
    }

    // Printed before --close takes effect, so the windows are still in the output.
    out << plat::WindowPrinter::printScreen();
    out << driver.transcript().toText();
    // This includes steps left over, which verifyDone noted in playScript.
    if (!driver.transcript().errors().empty()) {
        err << "quorvane: the script did not go as written\n";
        ok = false;
    }
    if (request.close) {
        for (const auto& window : plat::Application::shared().windows()) {
            window->performClose();
        }
    }
    // Runs even when something above failed, and after the script, so the copy holds the document
    // as the calls and steps left it.
    if (request.saveCopy && !saveDocumentCopy(doc, *request.saveCopy, err)) {
        ok = false;
    }
    if (request.dump) {
        out << host::dump(doc.GetDataBase());
    }
    if (request.pasteboard) {
        // No text on the pasteboard prints as nothing after the heading. A line break is added
        // only when the text lacks one at its end.
        const std::string text = plat::Pasteboard::general()->string().value_or("");
        out << "pasteboard:\n" << text << (text.empty() || text.back() == '\n' ? "" : "\n");
    }
    return ok ? kExitOK : kExitFailure;
}

} // namespace quorvane
