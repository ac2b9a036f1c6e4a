/*
 * Puts an event handler and a draw handler into the host, takes them out again, and draws the OMR
 * marks for a list of items. The event handler is fetched from the execution context for both
 * start and stop, so no pointer to it is kept here. The draw handler is created on start and held
 * in one static pointer, which the stop and the event name lookup also go through.
 */
#include "palette/paletteHandlers.h"

#include "document/enumerations.h"
#include "document/pageItems.h"
#include "foundation/log.h"
#include "host/Application.h"
#include "host/ExecutionContext.h"
#include "host/IEventDispatcher.h"
#include "host/IGraphicsPort.h"
#include "palette/MyDrawHandler.h"
#include "palette/frameLabels.h"
#include "palette/plugInIDs.h"

namespace qv {

namespace {

// The running draw handler: one at a time, made by startDrawHandler.
host::InterfacePtr<host::IDrwEvtHandler>& drawHandler() {
    static host::InterfacePtr<host::IDrwEvtHandler> handler;
    return handler;
}

host::InterfacePtr<host::IEventHandler> contextEventHandler() {
    return host::InterfacePtr<host::IEventHandler>(static_cast<host::IEventHandler*>(
        host::GetExecutionContext().QueryInterface(host::kIID::kEventHandler)));
}

} // namespace

int startEventHandler() {
    host::IEventDispatcher* dispatcher = host::GetApplication().eventDispatcher();
    const host::InterfacePtr<host::IEventHandler> handler = contextEventHandler();
    if (dispatcher != nullptr && handler) {
        dispatcher->Push(handler.get(), 1);
    }
    return 0;
}

int stopEventHandler() {
    host::IEventDispatcher* dispatcher = host::GetApplication().eventDispatcher();
    const host::InterfacePtr<host::IEventHandler> handler = contextEventHandler();
    if (dispatcher != nullptr && handler) {
        // The handler is asked for anew, so the removal relies on the context answering with the
        // same object as at the start.
        dispatcher->Remove(handler.get());
    }
    return 0;
}

void startDrawHandler() {
    host::IDrwEvtDispatcher* dispatcher = host::GetExecutionContext().QueryDrawEventDispatcher();
    if (dispatcher == nullptr) {
        return;
    }
    host::InterfacePtr<host::IDrwEvtHandler>& running = drawHandler();
    // A second start replaces the first handler rather than leave it registered for good.
    if (running) {
        running->UnRegister(dispatcher);
        running.reset();
    }
    running = host::InterfacePtr<host::IDrwEvtHandler>(static_cast<host::IDrwEvtHandler*>(
        host::CreateObject(kMyDrawHandlerBoss, host::kIID::kDrwEvtHandler)));
    if (running) {
        running->Register(dispatcher);
    }
    redrawDocs();
}

void stopDrawHandler() {
    host::InterfacePtr<host::IDrwEvtHandler>& running = drawHandler();
    if (running) {
        if (host::IDrwEvtDispatcher* dispatcher =
                host::GetExecutionContext().QueryDrawEventDispatcher()) {
            // Registration and pointer go together. Without a dispatcher the handler stays held,
            // and the next start unregisters it before making another.
            running->UnRegister(dispatcher);
            running.reset();
        }
    }
    redrawDocs();
}

std::optional<std::string> eventStrForMsg(int code) {
    // The cast gives null both for no running handler and for one of another class.
    const auto* handler = dynamic_cast<const MyDrawHandler*>(drawHandler().get());
    return handler == nullptr ? std::nullopt : handler->eventName(static_cast<host::ClassID>(code));
}

void drawOMRFrames(const std::vector<MyDrawData>& frames, host::IGraphicsPort* port) {
    for (const MyDrawData& frame : frames) {
        MyLog("drawOMRFrame: %d", frame.omr);
        if (port == nullptr) {
            continue;
        }
        const host::PMRect bounds = boundsForFrame(frame.item, false);
        const std::array<bool, 8> marks = omrMarks(frame.omr);
        port->setgray(0);
        for (size_t i = 0; i < marks.size(); ++i) {
            if (marks[i]) {
                // Mark i lies i steps below the top, so mark 3 begins at bounds.top + 3 x
                // kOMRMarkStep. An unset mark leaves its place empty instead of moving the later
                // ones up.
                port->rectangle(bounds.left, bounds.top + kOMRMarkStep * static_cast<double>(i),
                                kOMRMarkWidth, kOMRMarkHeight);
            }
        }
        // The item's rectangles are gathered first and filled together.
        port->fill();
    }
}

} // namespace qv
