/*
 * Loads plug-in bundles, builds bosses from the factories they offer and takes everything down
 * again. LoadBundle reads the resources, opens the library, checks the two against each other and
 * then registers services, menu actions and add-ins; StartupServices is a separate, later step.
 * Bosses are filled through addComponent, which gives each component a share in its library's
 * handle. When the last share goes, the handle is queued, and the next LoadBundle or UnloadAll
 * closes it.
 */
#include "host/PlugInManager.h"

#include "host/ActionManager.h"
#include "host/Application.h"
#include "host/ExecutionContext.h"
#include "host/IActionComponent.h"
#include "host/IStartupShutdownService.h"
#include "host/PlugInList.h"
#include "host/ServiceRegistry.h"

#include "files/fileBytes.h"

#include <algorithm>
#include <dlfcn.h>
#include <mutex>
#include <optional>
#include <sstream>

namespace host {

namespace fs = std::filesystem;

// What the manager keeps for one plug-in. The module is declared before the start-up references,
// so on destruction those references go first, while their code is still mapped.
struct PlugInManager::Loaded {
    std::string name;
    fs::path bundle;
    std::shared_ptr<void> module; // retired when the last component made from it is gone
    IPlugIn* plugIn = nullptr;    // lives inside the module
    HostResources resources;
    std::vector<InterfacePtr<IStartupShutdownService>> startups;
    bool started = false;
};

// A factory together with the plug-in it came from, whose module the new component must hold. Both
// pointers are good only while that plug-in stays loaded.
struct PlugInManager::Factory {
    const InterfaceFactoryEntry* entry;
    const Loaded* owner;
};

namespace {

constexpr const char* kBundleSuffix = ".bundle";
constexpr const char* kResourcesFile = "host-resources.json";

// The interface a service's implementation answers to when the resources name none.
PMIID defaultServiceIID(ServiceID service) {
    switch (service) {
    case kService::kStartupShutdown:
        return kIID::kStartupShutdown;
    case kService::kPDFExportSetup:
        return kIID::kPDFExportSetupProvider;
    case kService::kNamedServiceProvider:
        return kIID::kK2ServiceProvider;
    case kService::kScriptProvider:
        return kIID::kScriptProvider;
    // 0 means there is no default, and LoadBundle then refuses a service that names no interface.
    default:
        return 0;
    }
}

// A library whose last component is gone may still be running: the component's Release is its
// code. So the last reference only retires the handle, and the manager closes retired handles
// when the host calls it, with no plug-in code on the stack.
std::mutex gRetiredMutex;
std::vector<void*> gRetired;

void retireLibrary(void* handle) {
    std::lock_guard lock(gRetiredMutex);
    gRetired.push_back(handle);
}

void closeRetiredLibraries() {
    std::vector<void*> closing;
    {
        std::lock_guard lock(gRetiredMutex);
        // Taking the whole list under the lock lets dlclose run without it. Closing runs the
        // library's own destructors, and one that retires another handle would otherwise block on
        // the same mutex.
        closing.swap(gRetired);
    }
    for (void* handle : closing) {
        dlclose(handle);
    }
}

std::string hex(uint32_t v) {
    std::ostringstream s;
    // std::uppercase affects the digits, while the prefix is plain text: 31 gives 0x1F.
    s << "0x" << std::hex << std::uppercase << v;
    return s.str();
}

} // namespace

PlugInManager::PlugInManager(PlugInList& plugIns, ServiceRegistry& services, ActionManager& actions)
    : plugIns_(plugIns), services_(services), actions_(actions) {}

PlugInManager::~PlugInManager() {
    // Cleared before UnloadAll, so shut-down code of the plug-ins does not find a manager that is
    // being destroyed. The test leaves another manager's registration alone.
    if (GetApplication().plugInManager() == this) {
        GetApplication().setPlugInManager(nullptr);
    }
    UnloadAll();
}

ErrorCode PlugInManager::refuse(std::string& error, ErrorCode code, const fs::path& bundle,
                                const std::string& why) {
    error = bundle.filename().string() + ": " + why;
    return code;
}

// Searches the loaded plug-ins only. While LoadBundle is still checking a new one, a hit therefore
// means the ID belongs to another plug-in.
std::optional<PlugInManager::Factory> PlugInManager::findFactory(ImplementationID implID) const {
    for (const auto& p : loaded_) {
        for (std::size_t i = 0; i < p->plugIn->GetFactoryCount(); ++i) {
            const InterfaceFactoryEntry* e = p->plugIn->GetNthFactory(i);
            if (e && e->implID == implID) {
                return Factory{e, p.get()};
            }
        }
    }
    return std::nullopt;
}

bool PlugInManager::addComponent(HostBoss& boss, PMIID iid, ImplementationID implID) {
    std::optional<Factory> f = findFactory(implID);
    if (!f) {
        return false;
    }
    IPMUnknown* component = f->entry->create(&boss);
    // Passing the module as keepAlive ties the library to the component, so a component still in
    // use after its plug-in is unloaded keeps its code mapped. If the boss refuses the component,
    // addImplementation destroys it.
    return component && boss.addImplementation(iid, component, f->entry->destroy, f->owner->module);
}

// Stops at the first failure and leaves the components already added on the boss; the caller has
// to drop the boss or undo the load.
bool PlugInManager::populate(HostBoss& boss, const HostResources::Boss& declared) {
    for (const auto& i : declared.interfaces) {
        if (!addComponent(boss, i.iid, i.implID)) {
            return false;
        }
    }
    return true;
}

// Works in two phases. Up to SetPluginID nothing shared is changed, so a refusal simply returns
// and the local Loaded cleans up. After that the plug-in is in loaded_, and a failure has to go
// through fail, which unloads it.
ErrorCode PlugInManager::LoadBundle(const fs::path& bundle, std::string& error) {
    closeRetiredLibraries();
    std::error_code ec;
    std::string folder = bundle.filename().string();
    // A path with a trailing slash, such as Foo.bundle/, has an empty filename, so the name is
    // taken from its parent path.
    if (folder.empty()) {
        folder = bundle.parent_path().filename().string();
    }
    if (!fs::is_directory(bundle, ec)) {
        return refuse(error, kFileNotFound, bundle, "no such bundle folder");
    }
    // The length test demands at least one character before the suffix: A.bundle gives the name A,
    // while .bundle alone is refused.
    if (folder.size() <= std::char_traits<char>::length(kBundleSuffix) ||
        !folder.ends_with(kBundleSuffix)) {
        return refuse(error, kBadFileFormat, bundle, "the folder's name is not <Name>.bundle");
    }
    auto plugIn = std::make_unique<Loaded>();
    plugIn->name = folder.substr(0, folder.size() - std::char_traits<char>::length(kBundleSuffix));
    plugIn->bundle = fs::absolute(bundle, ec).lexically_normal();

    std::string text;
    std::string why;
    if (detail::readFileBytes(bundle / kResourcesFile, HostResources::Limits{}.maxBytes, text,
                              why) != kSuccess) {
        return refuse(error, kBadFileFormat, bundle, why);
    }
    auto resources = HostResources::parse(text, HostResources::Limits{}, why);
    if (!resources) {
        return refuse(error, kBadFileFormat, bundle, std::string(kResourcesFile) + ": " + why);
    }
    plugIn->resources = std::move(*resources);
    const HostResources& res = plugIn->resources;
    // Done before dlopen, because opening a library already runs its static constructors.
    if (plugIns_.IsLoaded(res.pluginID)) {
        return refuse(error, kNotAllowed, bundle,
                      "plug-in " + hex(res.pluginID) + " is loaded already");
    }

    fs::path library = bundle / ("lib" + plugIn->name + ".so");
    if (!fs::is_regular_file(library, ec)) {
        return refuse(error, kFileNotFound, bundle, "no library " + library.filename().string());
    }
    // Clears any earlier error, so the message read below belongs to this dlopen.
    dlerror();
    // RTLD_NOW makes unresolved symbols fail here instead of at a later call, and RTLD_LOCAL keeps
    // the library's symbols from being used to resolve those of libraries loaded later.
    void* handle = dlopen(library.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* message = dlerror();
        return refuse(error, kBadFileFormat, bundle,
                      std::string("cannot load the library: ") + (message ? message : "?"));
    }
    // From here on each early return releases this reference, which queues the handle instead of
    // closing it on the spot.
    plugIn->module = std::shared_ptr<void>(handle, retireLibrary);
    auto entry = reinterpret_cast<GetPlugInFunc>(dlsym(handle, kPlugInEntryName));
    if (!entry) {
        return refuse(error, kBadFileFormat, bundle, "the library has no entry GetPlugIn");
    }
    plugIn->plugIn = entry();
    if (!plugIn->plugIn) {
        return refuse(error, kBadFileFormat, bundle, "GetPlugIn answered nothing");
    }
    // dlopen gives back the existing handle for a library that is already open, so a second bundle
    // linking to the same file would yield the same plug-in object.
    for (const auto& other : loaded_) {
        if (other->plugIn == plugIn->plugIn) {
            return refuse(error, kBadFileFormat, bundle,
                          "the library shares its plug-in object with " + other->name);
        }
    }
    if (plugIn->plugIn->HasRegistrationError()) {
        return refuse(error, kBadFileFormat, bundle,
                      "a factory could not be registered (full table or a repeated ID)");
    }

    // Every implementation the resources name must be this plug-in's own, and no factory may
    // take an ID that another plug-in has.
    auto ownFactory = [&](ImplementationID id) {
        for (std::size_t i = 0; i < plugIn->plugIn->GetFactoryCount(); ++i) {
            if (plugIn->plugIn->GetNthFactory(i)->implID == id) {
                return true;
            }
        }
        return false;
    };
    for (std::size_t i = 0; i < plugIn->plugIn->GetFactoryCount(); ++i) {
        ImplementationID id = plugIn->plugIn->GetNthFactory(i)->implID;
        if (findFactory(id)) {
            return refuse(error, kNotAllowed, bundle,
                          "implementation " + hex(id) + " belongs to another plug-in");
        }
    }
    auto checkInterfaces = [&](const std::vector<HostResources::Boss>& list, std::string& bad) {
        for (const auto& b : list) {
            for (const auto& i : b.interfaces) {
                if (!ownFactory(i.implID)) {
                    bad = "implementation " + hex(i.implID) + " has no factory";
                    return false;
                }
            }
        }
        return true;
    };
    if (!checkInterfaces(res.bosses, why) || !checkInterfaces(res.addIns, why)) {
        return refuse(error, kBadFileFormat, bundle, why);
    }
    for (const auto& b : res.bosses) {
        auto sameClass = [&](const HostResources::Boss& o) { return o.classID == b.classID; };
        // The count includes b itself, so 1 is the normal result and 2 means the file repeats the
        // class. Classes of other plug-ins are compared as well, since CreateBoss takes the first
        // match.
        bool repeated = std::count_if(res.bosses.begin(), res.bosses.end(), sameClass) > 1;
        for (const auto& other : loaded_) {
            repeated = repeated || std::any_of(other->resources.bosses.begin(),
                                               other->resources.bosses.end(), sameClass);
        }
        if (repeated) {
            return refuse(error, kNotAllowed, bundle,
                          "boss class " + hex(b.classID) + " is declared twice");
        }
    }
    for (const auto& s : res.services) {
        if (!ownFactory(s.implID)) {
            return refuse(error, kBadFileFormat, bundle,
                          "service implementation " + hex(s.implID) + " has no factory");
        }
        if (s.iid == 0 && defaultServiceIID(s.serviceID) == 0) {
            return refuse(error, kBadFileFormat, bundle,
                          "service " + hex(s.serviceID) + " needs an \"iid\"");
        }
    }
    for (const auto& m : res.menus) {
        // The component must be one of this plug-in's own bosses and must declare the action
        // interface itself; an interface coming from an add-in does not count.
        auto boss = std::find_if(res.bosses.begin(), res.bosses.end(),
                                 [&](const auto& b) { return b.classID == m.component; });
        bool hasAction = boss != res.bosses.end() &&
                         std::any_of(boss->interfaces.begin(), boss->interfaces.end(),
                                     [](const auto& i) { return i.iid == kIID::kActionComponent; });
        if (!hasAction) {
            return refuse(error, kBadFileFormat, bundle,
                          "menu action " + hex(m.actionID) + " names no action component boss");
        }
        if (actions_.GetAction(m.actionID)) {
            return refuse(error, kNotAllowed, bundle,
                          "action " + hex(m.actionID) + " is taken already");
        }
    }

    // Checked: from here on the plug-in takes part. Its ID comes from its resources, as the
    // host reads it before anything of the plug-in runs.
    plugIn->plugIn->SetPluginID(res.pluginID);
    // The move below empties plugIn but leaves the object where it is, so p and res stay usable.
    Loaded& p = *plugIn;
    loaded_.push_back(std::move(plugIn));
    plugIns_.add(res.pluginID, p.name, p.bundle.string());

    // unload frees the Loaded, and p and res dangle afterwards, so callers return at once. The
    // message is built before the call and does not depend on them.
    auto fail = [&](const std::string& what) {
        unload(p);
        return refuse(error, kFailure, bundle, what);
    };
    for (const auto& s : res.services) {
        // A service gets a boss of its own with this single component; the implementation ID
        // doubles as the boss's class, and the registry stores it as the provider class.
        InterfacePtr<IPMUnknown> boss = HostBoss::create(s.implID);
        auto* hostBoss = static_cast<HostBoss*>(boss.get());
        PMIID iid = s.iid ? s.iid : defaultServiceIID(s.serviceID);
        if (!addComponent(*hostBoss, iid, s.implID)) {
            return fail("service implementation " + hex(s.implID) + " cannot be made");
        }
        if (s.serviceID == kService::kStartupShutdown) {
            // Comes back null when the resources gave this service an interface other than the
            // start-up one.
            InterfacePtr<IStartupShutdownService> service(boss.get());
            if (!service) {
                return fail("start-up service " + hex(s.implID) + " has no start-up interface");
            }
            p.startups.push_back(std::move(service));
        }
        services_.AddServiceProvider(s.serviceID, s.implID, std::move(boss), res.pluginID);
    }
    for (const auto& m : res.menus) {
        // This finds the new plug-in's class because it is already in loaded_. Each menu entry
        // gets its own boss, even when several name the same component.
        InterfacePtr<IPMUnknown> boss = CreateBoss(m.component);
        InterfacePtr<IActionComponent> component(boss.get());
        if (!component) {
            return fail("action component " + hex(m.component) + " cannot be made");
        }
        ActionManager::Action action;
        action.id = m.actionID;
        action.name = m.titleKey;
        action.checkable = m.checkable;
        action.component = std::move(component);
        action.owner = res.pluginID;
        actions_.AddAction(std::move(action));
    }
    // An execution context made before this plug-in came takes its add-ins now.
    if (HostBoss* context = GetExecutionContext().madeBoss()) {
        for (const auto& addIn : res.addIns) {
            if (addIn.classID == context->GetClass() && !populate(*context, addIn)) {
                return fail("add-in onto the execution context " + hex(addIn.classID) +
                            " cannot be made");
            }
        }
    }
    return kSuccess;
}

// Tries every bundle found and returns one message for each failure, so an empty result means that
// all of them loaded. If the listing breaks off, the bundles found so far are still loaded.
std::vector<std::string> PlugInManager::LoadBundlesIn(const fs::path& folder) {
    std::vector<std::string> errors;
    std::vector<fs::path> bundles;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (it->path().extension() == kBundleSuffix) {
            bundles.push_back(it->path());
        }
    }
    if (ec) {
        errors.push_back(folder.string() + ": cannot list the plug-ins folder");
    }
    // Directory order is unspecified. Sorting by path makes the loading order repeatable, and with
    // it the start-up order and which plug-in wins a conflict over an ID.
    std::sort(bundles.begin(), bundles.end());
    for (const fs::path& b : bundles) {
        std::string error;
        if (LoadBundle(b, error) != kSuccess) {
            errors.push_back(error);
        }
    }
    return errors;
}

// Starts only plug-ins not started yet, so it can be called again after more bundles have been
// loaded. An exception becomes a message and does not stop the remaining services.
std::vector<std::string> PlugInManager::StartupServices() {
    std::vector<std::string> errors;
    // Counting by index stays valid if a Startup loads another bundle and loaded_ grows; the
    // newcomer is then started in this same pass.
    for (std::size_t n = 0; n < loaded_.size(); ++n) {
        Loaded& p = *loaded_[n];
        if (p.started) {
            continue;
        }
        // Set before the calls, so a nested StartupServices skips this plug-in. It stays set when
        // a service throws, so Shutdown is still called.
        p.started = true;
        for (const auto& service : p.startups) {
            try {
                service->Startup();
            } catch (const std::exception& e) {
                errors.push_back(p.name + ": start-up failed: " + e.what());
            } catch (...) {
                errors.push_back(p.name + ": start-up failed");
            }
        }
    }
    return errors;
}

std::vector<std::string> PlugInManager::ShutdownServices() {
    std::vector<std::string> errors;
    // Plug-ins, and the services within each, stop in the reverse of their starting order, so a
    // later one can still use an earlier one while it stops.
    for (auto it = loaded_.rbegin(); it != loaded_.rend(); ++it) {
        Loaded& p = **it;
        if (!p.started) {
            continue;
        }
        // Clearing the flag makes a second call do nothing, as when UnloadAll follows an explicit
        // shut-down.
        p.started = false;
        for (auto s = p.startups.rbegin(); s != p.startups.rend(); ++s) {
            try {
                (*s)->Shutdown();
            } catch (const std::exception& e) {
                errors.push_back(p.name + ": shut-down failed: " + e.what());
            } catch (...) {
                errors.push_back(p.name + ": shut-down failed");
            }
        }
    }
    return errors;
}

void PlugInManager::unload(Loaded& plugIn) {
    // Handlers left registered would be called in code that is about to go.
    GetExecutionContext().DropPlugInObjects(plugIn.module.get());
    actions_.RemoveActionsOf(plugIn.resources.pluginID);
    services_.RemoveProvidersOf(plugIn.resources.pluginID);
    plugIns_.remove(plugIn.resources.pluginID);
    plugIn.startups.clear();
    // Destroys plugIn itself, so it has to be the last step. The library stays mapped while
    // components elsewhere still hold the module.
    std::erase_if(loaded_, [&](const auto& p) { return p.get() == &plugIn; });
}

void PlugInManager::UnloadAll() {
    ShutdownServices();
    while (!loaded_.empty()) {
        unload(*loaded_.back());
    }
    // Comes after all the unloading, when no plug-in code is on the stack. A handle released later
    // than this waits for the next call that closes retired ones.
    closeRetiredLibraries();
}

InterfacePtr<IPMUnknown> PlugInManager::CreateBoss(ClassID classID) {
    for (const auto& p : loaded_) {
        for (const auto& declared : p->resources.bosses) {
            if (declared.classID != classID) {
                continue;
            }
            InterfacePtr<IPMUnknown> boss = HostBoss::create(classID);
            auto* hostBoss = static_cast<HostBoss*>(boss.get());
            // Add-ins from all loaded plug-ins join the declared interfaces, in loading order. If
            // an add-in brings an interface the boss already has, addImplementation refuses it and
            // the whole boss fails.
            if (!populate(*hostBoss, declared) || AddAddIns(*hostBoss) != kSuccess) {
                return {};
            }
            return boss;
        }
    }
    return {};
}

// A failure leaves the boss partly extended, so CreateBoss discards it.
ErrorCode PlugInManager::AddAddIns(HostBoss& boss) {
    for (const auto& p : loaded_) {
        for (const auto& addIn : p->resources.addIns) {
            if (addIn.classID == boss.GetClass() && !populate(boss, addIn)) {
                return kFailure;
            }
        }
    }
    return kSuccess;
}

int32_t PlugInManager::GetLoadedCount() const {
    return static_cast<int32_t>(loaded_.size());
}

// The object lives inside the library, so the pointer must not be kept beyond the unloading of the
// plug-in.
const IPlugIn* PlugInManager::GetPlugIn(PluginID id) const {
    for (const auto& p : loaded_) {
        if (p->resources.pluginID == id) {
            return p->plugIn;
        }
    }
    return nullptr;
}

} // namespace host
