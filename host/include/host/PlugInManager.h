#pragma once

#include "host/HostBoss.h"
#include "host/HostResources.h"
#include "host/IPlugIn.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace host {

class ActionManager;
class PlugInList;
class ServiceRegistry;

// Loads plug-in bundles and makes their components.
//
// A bundle is a folder `<Name>.bundle/` holding `lib<Name>.so`, `host-resources.json` and
// `Resources/`. Loading opens the library with RTLD_NOW | RTLD_LOCAL (each plug-in keeps its
// own globals), checks the entry GetPlugIn and the resource definitions against the factory
// table, then registers the plug-in in the plug-in list, its services in the service registry
// and its menu actions in the action manager. A bad bundle is refused with a message and
// leaves nothing registered. A library stays loaded while any component made from it lives;
// it is closed at the manager's next load or unload after that.
class PlugInManager {
public:
    PlugInManager(PlugInList& plugIns, ServiceRegistry& services, ActionManager& actions);
    // Shuts the started services down and unloads every plug-in.
    ~PlugInManager();
    PlugInManager(const PlugInManager&) = delete;
    PlugInManager& operator=(const PlugInManager&) = delete;

    // kSuccess, or kFileNotFound / kBadFileFormat / kNotAllowed with `error` saying why.
    ErrorCode LoadBundle(const std::filesystem::path& bundle, std::string& error);
    // Loads every `*.bundle` of the folder in name order; one message per refused bundle.
    std::vector<std::string> LoadBundlesIn(const std::filesystem::path& folder);

    // Calls Startup on every start-up service not started yet, in load order; a service that
    // throws is reported and skipped.
    std::vector<std::string> StartupServices();
    // Calls Shutdown on the started services in reverse order.
    std::vector<std::string> ShutdownServices();
    // Shuts down and unloads everything.
    void UnloadAll();

    // A boss of a class that a plug-in declared, with the add-ins onto it; null when no loaded
    // plug-in declares the class or a component cannot be made.
    InterfacePtr<IPMUnknown> CreateBoss(ClassID classID);
    // Adds the plug-ins' add-ins for the boss's class to a boss the host made itself.
    ErrorCode AddAddIns(HostBoss& boss);

    int32_t GetLoadedCount() const;
    // The plug-in object of a loaded plug-in, or null.
    const IPlugIn* GetPlugIn(PluginID id) const;

private:
    struct Loaded;
    struct Factory;

    std::optional<Factory> findFactory(ImplementationID implID) const;
    bool addComponent(HostBoss& boss, PMIID iid, ImplementationID implID);
    bool populate(HostBoss& boss, const HostResources::Boss& declared);
    ErrorCode refuse(std::string& error, ErrorCode code, const std::filesystem::path& bundle,
                     const std::string& why);
    void unload(Loaded& plugIn);

    PlugInList& plugIns_;
    ServiceRegistry& services_;
    ActionManager& actions_;
    std::vector<std::unique_ptr<Loaded>> loaded_;
};

} // namespace host
