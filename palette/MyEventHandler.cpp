/*
 * Turns a digit key into the frame number of the selected page items. A key passes several tests
 * in turn, and the first that fails returns false, which leaves the key unclaimed; after the last
 * one the number is written to each selected item, followed by a single redraw.
 */
#include "palette/MyEventHandler.h"

#include "document/dataNode.h"
#include "document/documents.h"
#include "document/selection.h"
#include "foundation/log.h"
#include "host/Application.h"
#include "host/ExecutionContext.h"
#include "host/IEventUtils.h"
#include "host/InterfaceFactory.h"
#include "palette/plugInIDs.h"

namespace qv {

namespace {

host::InterfaceFactory<MyEventHandler> gMyEventHandlerFactory(kMyEventHandlerImpl);

// The view of the application's front layout presentation; null without a window.
const host::LayoutView* frontLayoutView() {
    const auto& windows = host::GetApplication().windows();
    return windows.empty() ? nullptr : &windows.front()->view();
}

} // namespace

bool MyEventHandler::KeyDown(host::IEvent* event) {
    if (event == nullptr) {
        return false;
    }
    // Keys that the host counts as its own are given up before the character is read.
    if (const host::IEventUtils* utils = host::GetEventUtils();
        utils != nullptr && utils->IsHostKeyEvent(event)) {
        return false;
    }
    const char16_t c = event->GetChar();
    if (c < u'0' || c > u'9') {
        return false;
    }
    // A digit typed into a panel, a text field or another window is not ours.
    const host::LayoutView* view = host::GetExecutionContext().GetContextView();
    if (view == nullptr || view != frontLayoutView()) {
        return false;
    }
    const host::UIDList items = getSelectedFrames();
    if (items.size() == 0) {
        return false;
    }
    // u'7' - u'0' is 7; the key 0 is accepted too and writes the number 0.
    const int number = c - u'0';
    for (size_t i = 0; i < items.size(); ++i) {
        setFrameNumberForFrame2(host::UIDRef(items.GetDataBase(), items[i]), number);
        MyLog("\tsetFrameNumber: %d", number);
    }
    // The cast gives the null a pointer type, as redrawDoc is also called with a UIDRef elsewhere.
    redrawDoc(static_cast<host::IDocument*>(nullptr));
    return true;
}

} // namespace qv
