// quorvane render: a document in a window, drawn as its layout view shows one page, with the
// draw handlers of the plug-ins at work; optionally the palette shown, items selected and keys
// typed into the front layout view first.
#include "appVerbs.h"

#include "host/Application.h"
#include "host/DocumentCommands.h"
#include "host/IDFile.h"
#include "host/IDataBase.h"
#include "host/IEvent.h"
#include "host/IEventDispatcher.h"
#include "host/PMString.h"
#include "host/Window.h"
#include "host/layoutRender.h"

namespace quorvane {

namespace {

// The palette's first poll of the front document comes a quarter second after it opens.
constexpr double kSettleSeconds = 0.5;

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
    if (request.saveCopy && !saveDocumentCopy(doc, *request.saveCopy, err)) {
        return kExitFailure;
    }
    return kExitOK;
}

} // namespace quorvane
