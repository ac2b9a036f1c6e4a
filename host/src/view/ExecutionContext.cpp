/*
 * Holds the one process-wide context: a draw-event dispatcher, a boss object made on demand and
 * the panel focus flag. The boss is built at the first interface query, together with the
 * plug-ins' add-ins, and dropped on reset or when a library it uses goes, so the next query builds
 * a new one.
 */
#include "host/ExecutionContext.h"

#include "faults.h"
#include "host/Application.h"
#include "host/HostBoss.h"
#include "host/PlugInManager.h"

namespace host {

IPMUnknown* ExecutionContext::QueryInterface(PMIID iid) {
    if (!boss_) {
        boss_ = HostBoss::create(kBoss);
        if (PlugInManager* plugIns = GetApplication().plugInManager()) {
            plugIns->AddAddIns(*static_cast<HostBoss*>(boss_.get()));
        }
    }
    return boss_->QueryInterface(iid);
}

IDrwEvtDispatcher* ExecutionContext::QueryDrawEventDispatcher() {
    return testing::faults().noDrawEventDispatcher ? nullptr : &drawEvents_;
}

void ExecutionContext::DropPlugInObjects(const void* library) {
    drawEvents_.RemoveHandlersOf(library);
    if (IEventDispatcher* events = GetApplication().eventDispatcher()) {
        events->RemoveHandlersOf(library);
    }
    // A boss that does not use the library is kept, along with its state.
    if (const HostBoss* boss = madeBoss(); boss != nullptr && boss->usesLibrary(library)) {
        boss_.reset();
    }
}

HostBoss* ExecutionContext::madeBoss() const {
    // The cast holds because boss_ is only filled from HostBoss::create; it gives null before the
    // first query.
    return static_cast<HostBoss*>(boss_.get());
}

void ExecutionContext::Reset() {
    drawEvents_.Clear();
    boss_.reset();
    focusInPanel_ = false;
}

ExecutionContext& GetExecutionContext() {
    static ExecutionContext context;
    return context;
}

IPMUnknown* CreateObject(ClassID classID, PMIID iid) {
    PlugInManager* plugIns = GetApplication().plugInManager();
    InterfacePtr<IPMUnknown> boss =
        plugIns == nullptr ? InterfacePtr<IPMUnknown>() : plugIns->CreateBoss(classID);
    return boss ? boss->QueryInterface(iid) : nullptr;
}

const LayoutView* ExecutionContext::GetContextView() const {
    // Focus in a panel means there is no context view, even with windows open. Otherwise the first
    // window in the list counts.
    if (focusInPanel_) {
        return nullptr;
    }
    const auto& windows = GetApplication().windows();
    return windows.empty() ? nullptr : &windows.front()->view();
}

} // namespace host
