// quorvane render: a document in a window, drawn as its layout view shows one page, with the
// draw handlers of the plug-ins at work; optionally the palette shown, items selected and keys
// typed into the front layout view first.
#include "appVerbs.h"

#include "host/Application.h"
#include "host/DocFileHandler.h"
#include "host/DocumentCommands.h"
#include "host/IDataBase.h"
#include "host/IEvent.h"
#include "host/IEventDispatcher.h"
#include "host/PMString.h"
#include "host/Window.h"
#include "host/layoutRender.h"

#include <charconv>

namespace quorvane {

namespace {

// The palette's first poll of the front document comes a quarter second after it opens.
constexpr double kSettleSeconds = 0.5;

bool selectItems(host::Window& window, const std::vector<std::string>& uids, std::ostream& err) {
    host::IDataBase* db = window.document().GetDataBase();
    host::UIDList list(db);
    for (const std::string& text : uids) {
        host::UID uid = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), uid);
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

} // namespace

int runRender(const RenderRequest& request, std::ostream& out, std::ostream& err) {
    host::Application& app = host::GetApplication();
    if (request.palette && !uiPlugInLoaded()) {
        err << "quorvane: no UI plug-in is loaded (QuorvaneUI.bundle in the plug-ins folder)\n";
        return kExitFailure;
    }
    host::UIDRef doc;
    const host::ErrorCode opened = app.documentCommands().Open(
        doc, host::IDFile(std::filesystem::absolute(request.doc).lexically_normal().string()),
        host::K2::kSuppressUI, 0, 0, true);
    const auto windows = app.windowsOf(doc);
    if (opened != host::kSuccess || doc.GetDataBase() == nullptr || windows.empty()) {
        err << "quorvane: " << request.doc.string() << ": cannot be opened (error " << opened
            << ")\n";
        return kExitFailure;
    }
    host::Window& window = *windows.front();
    window.view().SetZoom(request.zoom);
    if (request.palette && !paletteShown()) {
        showOrHidePalette();
    }
    runClock(kSettleSeconds);
    if (request.palette && !paletteShown()) {
        err << "quorvane: the palette is not shown\n";
        return kExitFailure;
    }
    if (!request.select.empty() && !selectItems(window, request.select, err)) {
        return kExitFailure;
    }
    if (request.keys) {
        host::IEventDispatcher* events = app.eventDispatcher();
        const host::PMString typed = host::PMString::fromUtf8(*request.keys);
        for (char16_t c : typed.text()) {
            host::IEvent key(c, host::kModifier::kNone);
            if (events != nullptr) {
                events->DispatchKeyDown(key);
            }
        }
        runClock(kSettleSeconds);
    }
    std::vector<std::string> trace;
    const host::ErrorCode drawn = host::renderLayoutView(window, request.page - 1, request.output,
                                                         request.trace ? &trace : nullptr);
    if (drawn == host::kOutOfRange) {
        err << "quorvane: page " << request.page << " at zoom " << request.zoom
            << " makes no image (no such page, or too large)\n";
        return kExitFailure;
    }
    if (drawn != host::kSuccess) {
        err << "quorvane: " << request.output.string() << ": cannot be written\n";
        return kExitFailure;
    }
    for (const std::string& line : trace) {
        out << line << "\n";
    }
    if (request.saveCopy) {
        const host::IDFile copy(std::filesystem::absolute(*request.saveCopy).string());
        host::DocFileHandler* files = app.docFileHandler(doc);
        host::ClearGlobalErrorCode();
        if (files != nullptr) {
            files->SaveACopy(doc, &copy, host::K2::kSuppressUI);
        }
        if (files == nullptr || host::GetGlobalErrorCode() != host::kSuccess) {
            err << "quorvane: the copy cannot be saved to " << request.saveCopy->string() << "\n";
            return kExitFailure;
        }
    }
    return kExitOK;
}

} // namespace quorvane
