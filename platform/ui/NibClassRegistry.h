#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace plat {

class View;
class Window;

// The classes that nibs name with class="Name" on window, panel and view elements: a factory
// per name that makes the object in place of the plain kind. A nib naming a class that is not
// registered does not load. Code that registers a class from a library that can be unloaded
// must unregister it before the library goes: the factory is that library's code.
// Main thread only.
class NibClassRegistry {
public:
    using WindowFactory = std::function<std::shared_ptr<Window>()>;
    using ViewFactory = std::function<std::shared_ptr<View>()>;

    static NibClassRegistry& shared();

    NibClassRegistry() = default;
    NibClassRegistry(const NibClassRegistry&) = delete;
    NibClassRegistry& operator=(const NibClassRegistry&) = delete;

    // False (nothing changes) for an empty name, a null factory or a name that is taken.
    bool registerWindowClass(std::string name, WindowFactory factory);
    bool registerViewClass(std::string name, ViewFactory factory);
    // Forgets the class; an unknown name changes nothing.
    void unregisterClass(std::string_view name);
    bool isRegistered(std::string_view name) const;

    // A new object of the class; null when the name is unknown, names a class of the other
    // family (window or view), or the factory made nothing.
    std::shared_ptr<Window> makeWindow(std::string_view name) const;
    std::shared_ptr<View> makeView(std::string_view name) const;

private:
    std::map<std::string, WindowFactory, std::less<>> windows_;
    std::map<std::string, ViewFactory, std::less<>> views_;
};

} // namespace plat
