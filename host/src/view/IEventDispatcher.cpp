/*
 * Offers a key press to a stack of handlers, newest first, until one takes it, and falls back to
 * the keyboard shortcuts when none does.
 */
#include "host/IEventDispatcher.h"

#include "host/Application.h"
#include "host/IShortcutManager.h"
#include "plugin/bossLibrary.h"

#include <algorithm>

namespace host {

VirtualKey virtualKeyFor(char16_t character) {
    if (character >= u'a' && character <= u'z') {
        // Both cases of a letter give the same key: u'c' is 0x63 - 0x61 + 0x41 = 0x43, which is
        // u'C'. Other characters keep their code.
        return static_cast<VirtualKey>(character - u'a' + u'A');
    }
    return static_cast<VirtualKey>(character);
}

void IEventDispatcher::Push(IEventHandler* handler, int32_t flag) {
    if (handler == nullptr) {
        return;
    }
    handler->AddRef();
    // A handler may be pushed more than once; Remove then drops all its entries together.
    handlers_.push_back({InterfacePtr<IEventHandler>(handler), flag});
}

void IEventDispatcher::Remove(IEventHandler* handler) {
    std::erase_if(handlers_, [handler](const Entry& e) { return e.handler.get() == handler; });
}

bool IEventDispatcher::DispatchKeyDown(IEvent& event) {
    // A handler may push or remove handlers while it runs: walk a copy.
    const std::vector<Entry> stack = handlers_;
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (it->handler->KeyDown(&event)) {
            return true;
        }
    }
    IShortcutManager* shortcuts = GetApplication().shortcutManager();
    const auto context = currentShortcutContext();
    // The key counts as handled only if the action succeeded. An unbound key and a failing action
    // both give false.
    return shortcuts != nullptr && context &&
           shortcuts->PerformShortcut(*context, event.GetVirtualKey(), event.GetModifiers()) ==
               kSuccess;
}

void IEventDispatcher::RemoveHandlersOf(const void* library) {
    std::erase_if(handlers_, [library](const Entry& e) {
        return detail::componentUsesLibrary(e.handler.get(), library);
    });
}

} // namespace host
