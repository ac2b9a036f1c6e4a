/*
 * Keeps handlers in a list sorted by falling priority and offers an event to those registered for
 * its code until one returns true. Each entry owns a reference to its handler.
 */
#include "host/IDrwEvtDispatcher.h"

#include "host/DrawEventData.h"
#include "plugin/bossLibrary.h"

#include <algorithm>

namespace host {

void IDrwEvtDispatcher::Register(IDrwEvtHandler* handler, ClassID eventCode, int32_t priority) {
    // A handler is held once per event code. Registering the pair again changes nothing, not even
    // the priority, so it must be unregistered first to move.
    if (handler == nullptr || IsRegistered(handler, eventCode)) {
        return;
    }
    handler->AddRef();
    Entry entry{InterfacePtr<IDrwEvtHandler>(handler), eventCode, priority};
    // Highest priority first; a new entry goes after those of its priority.
    const auto at = std::find_if(entries_.begin(), entries_.end(),
                                 [priority](const Entry& e) { return e.priority < priority; });
    entries_.insert(at, std::move(entry));
}

void IDrwEvtDispatcher::UnRegister(IDrwEvtHandler* handler, ClassID eventCode) {
    std::erase_if(entries_, [&](const Entry& e) {
        return e.handler.get() == handler && e.code == eventCode;
    });
}

bool IDrwEvtDispatcher::IsRegistered(const IDrwEvtHandler* handler, ClassID eventCode) const {
    return std::any_of(entries_.begin(), entries_.end(), [&](const Entry& e) {
        return e.handler.get() == handler && e.code == eventCode;
    });
}

bool IDrwEvtDispatcher::DispatchDrawEvent(ClassID eventCode, void* eventData) {
    // A handler may unregister while it runs: walk a copy.
    const std::vector<Entry> entries = entries_;
    for (const Entry& e : entries) {
        if (e.code == eventCode && e.handler->HandleDrawEvent(eventCode, eventData)) {
            return true;
        }
    }
    return false;
}

void IDrwEvtDispatcher::RemoveHandlersOf(const void* library) {
    std::erase_if(entries_, [library](const Entry& e) {
        return detail::componentUsesLibrary(e.handler.get(), library);
    });
}

// A null context counts as the screen.
bool IsPrintingOrExporting(const GraphicsData* context) {
    return context != nullptr && context->output != DrawOutput::kScreen;
}

} // namespace host
