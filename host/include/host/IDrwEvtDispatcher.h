#pragma once

#include "host/IDrwEvtHandler.h"
#include "host/InterfacePtr.h"

#include <vector>

namespace host {

// The draw-event dispatcher (0x161D) of the execution context: handlers by event code and
// priority. Main thread only, except that an export's drawing (under its test switch) comes
// from the export thread while the main thread waits for it.
class IDrwEvtDispatcher {
public:
    static constexpr PMIID kDefaultIID = 0x161D;

    // Holds a reference while registered; registering twice for one code keeps one entry.
    void Register(IDrwEvtHandler* handler, ClassID eventCode, int32_t priority);
    void UnRegister(IDrwEvtHandler* handler, ClassID eventCode);
    // Offers the event to its handlers, highest priority first (in order of registering within
    // one priority), until one answers true. True when one did.
    bool DispatchDrawEvent(ClassID eventCode, void* eventData);
    int32_t GetRegistrationCount() const { return static_cast<int32_t>(entries_.size()); }
    bool IsRegistered(const IDrwEvtHandler* handler, ClassID eventCode) const;

    void RemoveHandlersOf(const void* library);
    void Clear() { entries_.clear(); }

private:
    struct Entry {
        InterfacePtr<IDrwEvtHandler> handler;
        ClassID code;
        int32_t priority;
    };
    std::vector<Entry> entries_;
};

} // namespace host
