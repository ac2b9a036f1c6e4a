#pragma once

#include "host/IDrwEvtDispatcher.h"
#include "host/IPMUnknown.h"
#include "host/InterfacePtr.h"

namespace host {

class HostBoss;
class LayoutView;

// The host's execution context: a boss with the plug-ins' add-ins on it (a plug-in's event
// handler, IID 0x108), its draw-event dispatcher and the active context. Main thread only.
class ExecutionContext {
public:
    static constexpr ClassID kBoss = 0x7B02; // ours: the class the add-ins name

    // A counted interface of the boss (made with the loaded plug-ins' add-ins), or null.
    IPMUnknown* QueryInterface(PMIID iid);
    // Null when a fault switch withholds it.
    IDrwEvtDispatcher* QueryDrawEventDispatcher();
    // The view of the active context: the front layout view, or null when there is none or
    // the keyboard focus is in a panel (the palette's text field, a dialog).
    const LayoutView* GetContextView() const;
    void SetFocusInPanel(bool inPanel) { focusInPanel_ = inPanel; }

    // Forgets the handlers of the library (before it is unloaded), and the boss when one of its
    // add-ins is the library's; the next query makes the boss anew with the plug-ins still
    // loaded.
    void DropPlugInObjects(const void* library);
    // The boss when it is made already (for the loader, which adds a new plug-in's add-ins to
    // it); null otherwise.
    HostBoss* madeBoss() const;
    void Reset();

private:
    InterfacePtr<IPMUnknown> boss_;
    IDrwEvtDispatcher drawEvents_;
    bool focusInPanel_ = false;
};

ExecutionContext& GetExecutionContext();

// A new object of a boss class that a loaded plug-in declares, as its interface `iid`: a
// counted reference, or null.
IPMUnknown* CreateObject(ClassID classID, PMIID iid);

} // namespace host
