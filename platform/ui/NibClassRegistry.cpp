/*
 * Keeps factories for windows and views in two tables that share one set of names: registering
 * refuses a name found in either table, so a name belongs to one family. A make call looks only in
 * its own family's table and runs the factory anew each time.
 */
#include "platform/ui/NibClassRegistry.h"

#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace plat {

NibClassRegistry& NibClassRegistry::shared() {
    static NibClassRegistry registry;
    return registry;
}

bool NibClassRegistry::registerWindowClass(std::string name, WindowFactory factory) {
    if (name.empty() || !factory || isRegistered(name)) {
        return false;
    }
    // The name check has passed, so this insert cannot meet an existing entry.
    windows_.emplace(std::move(name), std::move(factory));
    return true;
}

bool NibClassRegistry::registerViewClass(std::string name, ViewFactory factory) {
    if (name.empty() || !factory || isRegistered(name)) {
        return false;
    }
    views_.emplace(std::move(name), std::move(factory));
    return true;
}

void NibClassRegistry::unregisterClass(std::string_view name) {
    if (auto it = windows_.find(name); it != windows_.end()) {
        windows_.erase(it);
    }
    if (auto it = views_.find(name); it != views_.end()) {
        views_.erase(it);
    }
}

bool NibClassRegistry::isRegistered(std::string_view name) const {
    return windows_.find(name) != windows_.end() || views_.find(name) != views_.end();
}

std::shared_ptr<Window> NibClassRegistry::makeWindow(std::string_view name) const {
    auto it = windows_.find(name);
    // Registration refuses empty factories, so the stored one can be called without a check.
    return it == windows_.end() ? nullptr : it->second();
}

std::shared_ptr<View> NibClassRegistry::makeView(std::string_view name) const {
    auto it = views_.find(name);
    return it == views_.end() ? nullptr : it->second();
}

} // namespace plat
