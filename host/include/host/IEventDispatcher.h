#pragma once

#include "host/IEvent.h"
#include "host/IEventHandler.h"
#include "host/InterfacePtr.h"

#include <vector>

namespace host {

// The application's event dispatcher (0x10A): a stack of handlers, the last pushed first. A
// key no handler takes goes to the shortcut manager. Main thread only.
class IEventDispatcher {
public:
    static constexpr PMIID kDefaultIID = kIID::kEventDispatcher;

    // Holds a reference until the handler is removed. `flag` is kept with it (1: a plug-in's).
    void Push(IEventHandler* handler, int32_t flag);
    // Every entry of the handler; nothing when it is not on the stack.
    void Remove(IEventHandler* handler);
    // A key-down, top of the stack first; then the shortcut manager in the current shortcut
    // context. True when someone took it.
    bool DispatchKeyDown(IEvent& event);
    int32_t GetHandlerCount() const { return static_cast<int32_t>(handlers_.size()); }

    // Drops the handlers whose components run code of the library (before it is unloaded).
    void RemoveHandlersOf(const void* library);
    void Clear() { handlers_.clear(); }

private:
    struct Entry {
        InterfacePtr<IEventHandler> handler;
        int32_t flag;
    };
    std::vector<Entry> handlers_;
};

} // namespace host
