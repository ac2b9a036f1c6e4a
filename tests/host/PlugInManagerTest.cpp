/*
 * Loads plug-in bundles from the test folder and checks what the manager leaves in the plug-in
 * list, the service registry and the action manager. The fixture owns those three and builds the
 * manager from them, so each test starts with nothing loaded and reads the effects straight from
 * them. load() brings in a bundle; probe() makes a boss of a given class and asks it for
 * ITestProbe, whose counters live inside the plug-in's library. BadBundleTest puts together
 * damaged bundles in a temporary folder from pieces of the good ones, then checks the error code,
 * the message and that the counts have not moved.
 */
#include "host/PlugInManager.h"

#include "TestProbe.h"
#include "support/TestEnvironment.h"

#include "host/ActionManager.h"
#include "host/PlugInList.h"
#include "host/ServiceRegistry.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>

namespace {

namespace fs = std::filesystem;
using namespace host;
using qvtest::ITestProbe;

const fs::path kPlugIns = QV_TEST_PLUGIN_DIR;
constexpr ServiceID kProbeService = 0x7777;

class PlugInManagerTest : public ::testing::Test {
protected:
    // The manager is declared last because it is built from the other three. Members are destroyed
    // in reverse order, so the manager goes first, while the list, registry and actions it works
    // on still exist.
    PlugInList list;
    ServiceRegistry registry;
    ActionManager actions;
    PlugInManager manager{list, registry, actions};

    // ASSERT_EQ in a helper returns from the helper and not from the test. After a failed load the
    // test runs on, so later failures may just follow from this one.
    void load(const std::string& name) {
        std::string error;
        ASSERT_EQ(manager.LoadBundle(kPlugIns / (name + ".bundle"), error), kSuccess) << error;
    }
    // The local boss pointer ends on return, so the component lives on through the interface
    // handed back. A result that is not kept dies at the end of the calling statement.
    InterfacePtr<ITestProbe> probe(ClassID bossClass) {
        InterfacePtr<IPMUnknown> boss = manager.CreateBoss(bossClass);
        return InterfacePtr<ITestProbe>(boss.get());
    }
};

TEST_F(PlugInManagerTest, TwoPlugInsWithTheSameGlobalKeepOneEach) {
    load("TestPlugA");
    load("TestPlugB");
    InterfacePtr<ITestProbe> a = probe(0xA010);
    InterfacePtr<ITestProbe> b = probe(0xB010);
    ASSERT_TRUE(a);
    ASSERT_TRUE(b);
    // Equal addresses would mean that both libraries had been bound to one copy of the global.
    EXPECT_NE(a->counterAddress(), b->counterAddress());
    EXPECT_EQ(a->bump(), 1);
    EXPECT_EQ(a->bump(), 2);
    // The first plug-in's counter already stands at 2, so a shared counter would give 3 here.
    EXPECT_EQ(b->bump(), 1);
    EXPECT_EQ(*a->counterAddress(), 2);
    EXPECT_EQ(*b->counterAddress(), 1);
}

TEST_F(PlugInManagerTest, RegistersListServicesAndActions) {
    load("TestPlugA");
    load("TestPlugB");
    EXPECT_EQ(manager.GetLoadedCount(), 2);
    ASSERT_EQ(list.GetPluginCount(), 2);
    // Plug-ins are numbered in load order, so index 0 is TestPlugA.
    EXPECT_EQ(list.GetNthPluginID(0), 0xA000u);
    EXPECT_EQ(list.GetPluginName(0xB000), "TestPlugB");
    // The list gives an absolute, normalised path whatever form the build passed in. The expected
    // side is brought to the same form because fs::path compares the text of paths and not the
    // files they lead to.
    EXPECT_EQ(fs::path(list.GetBundlePath(0xA000)),
              fs::absolute(kPlugIns / "TestPlugA.bundle").lexically_normal());
    // An ID that was not loaded gives an empty path and no failure.
    EXPECT_EQ(list.GetBundlePath(0x1234), "");
    // The plug-in object carries the ID its resources give.
    ASSERT_NE(manager.GetPlugIn(0xB000), nullptr);
    EXPECT_EQ(manager.GetPlugIn(0xB000)->GetPluginID(), 0xB000u);
    EXPECT_EQ(manager.GetPlugIn(0xB000)->GetFactoryCount(), 3u);

    EXPECT_EQ(registry.GetServiceProviderCount(kService::kStartupShutdown), 2);
    ASSERT_EQ(registry.GetServiceProviderCount(kProbeService), 2);
    // Providers are numbered in load order too: index 1 comes from TestPlugB. It shares its
    // counter address with a new boss of that plug-in, because both run in the same library.
    InterfacePtr<IPMUnknown> second(registry.QueryNthServiceProvider(kProbeService, 1));
    InterfacePtr<ITestProbe> viaService(second.get());
    ASSERT_TRUE(viaService);
    EXPECT_EQ(viaService->counterAddress(), probe(0xB010)->counterAddress());
    // One past the last provider gives null.
    EXPECT_EQ(registry.QueryNthServiceProvider(kProbeService, 2), nullptr);
    // The ID asked for is that of the implementation, 0xA001, not that of a boss class such as
    // 0xA010.
    InterfacePtr<IPMUnknown> byClass(registry.QueryServiceProviderByClassID(kProbeService, 0xA001));
    EXPECT_TRUE(InterfacePtr<ITestProbe>(byClass.get()));

    // TestPlugA alone brings three actions, as the clash test below confirms, so six means three
    // from each plug-in. Index 0 belongs to the one loaded first.
    ASSERT_EQ(actions.GetActionCount(), 6);
    EXPECT_EQ(actions.GetNthAction(0)->id, 0xA011u);
    EXPECT_EQ(actions.GetNthAction(0)->name, "toggleA");
    EXPECT_TRUE(actions.GetNthAction(0)->checkable);
    EXPECT_FALSE(actions.GetNthAction(1)->checkable);
}

TEST_F(PlugInManagerTest, StartsAndShutsDownServicesOnce) {
    load("TestPlugA");
    // The probe is made before startup and still sees the counts, since they belong to the library
    // and not to one component.
    InterfacePtr<ITestProbe> a = probe(0xA010);
    // Loading alone starts nothing; that waits for StartupServices().
    EXPECT_EQ(a->startups(), 0);
    EXPECT_TRUE(manager.StartupServices().empty());
    EXPECT_EQ(a->startups(), 1);
    load("TestPlugB");
    manager.StartupServices(); // starts only the new one
    InterfacePtr<ITestProbe> b = probe(0xB010);
    // The first plug-in stays at 1 although StartupServices() has run twice: services already
    // started are passed over.
    EXPECT_EQ(a->startups(), 1);
    EXPECT_EQ(b->startups(), 1);
    EXPECT_TRUE(manager.ShutdownServices().empty());
    // A second shutdown finds nothing left to stop, so both counts below stay at 1.
    manager.ShutdownServices();
    EXPECT_EQ(a->shutdowns(), 1);
    EXPECT_EQ(b->shutdowns(), 1);
}

// The action manager keeps its own copy of the checked state. PerformAction() changes the state in
// the component, and the copy follows when UpdateActionStates() runs, so each toggle below needs
// both calls before IsChecked() shows it.
TEST_F(PlugInManagerTest, ActionsPerformAndUpdateTheirStates) {
    load("TestPlugA");
    EXPECT_TRUE(actions.IsEnabled(0xA011));
    EXPECT_FALSE(actions.IsChecked(0xA011));
    EXPECT_EQ(actions.PerformAction(nullptr, 0xA011), kSuccess);
    EXPECT_FALSE(actions.IsChecked(0xA011)); // only the update asks the component
    actions.UpdateActionStates(nullptr);
    EXPECT_TRUE(actions.IsChecked(0xA011));
    EXPECT_TRUE(actions.IsEnabled(0xA012)); // left as it was by the component
    EXPECT_EQ(actions.PerformAction(nullptr, 0xA011), kSuccess);
    actions.UpdateActionStates(nullptr);
    EXPECT_FALSE(actions.IsChecked(0xA011));
    // An exception from plug-in code ends at the action manager and reaches the caller as an error
    // code.
    EXPECT_EQ(actions.PerformAction(nullptr, 0xA013), kFailure); // the component threw
    // An ID that no plug-in registered has its own code, which tells it apart from an action that
    // ran and failed.
    EXPECT_EQ(actions.PerformAction(nullptr, 0x9999), kInvalidItem);
}

TEST_F(PlugInManagerTest, AddInsJoinHostBosses) {
    load("TestPlugA");
    InterfacePtr<IPMUnknown> boss = HostBoss::create(0xF00D);
    // The cast relies on HostBoss::create() putting a HostBoss behind the IPMUnknown pointer.
    auto* hostBoss = static_cast<HostBoss*>(boss.get());
    EXPECT_EQ(manager.AddAddIns(*hostBoss), kSuccess);
    EXPECT_TRUE(InterfacePtr<ITestProbe>(boss.get()));
    // The control case: the add-in is meant for class 0xF00D, so a boss of 0xF00E must gain no
    // interface from the same call.
    InterfacePtr<IPMUnknown> other = HostBoss::create(0xF00E);
    manager.AddAddIns(*static_cast<HostBoss*>(other.get()));
    EXPECT_FALSE(InterfacePtr<ITestProbe>(other.get()));
    // No loaded plug-in defines this class, so the pointer comes back empty.
    EXPECT_FALSE(manager.CreateBoss(0xC0FFEE));
}

TEST_F(PlugInManagerTest, ComponentsAreDestroyedAndKeepTheirLibraryLoaded) {
    load("TestPlugA");
    InterfacePtr<ITestProbe> kept = probe(0xA010);
    int live = kept->liveProbes(); // the probe service and this one
    { EXPECT_EQ(probe(0xA010)->liveProbes(), live + 1); }
    // The extra probe of the statement above was a temporary and died at its end, so the count is
    // back where it was.
    EXPECT_EQ(kept->liveProbes(), live);
    // Unloading drops the registered probe service along with the list and action entries. Of the
    // live probes only the one held here remains, which is why the count below is 1.
    manager.UnloadAll();
    EXPECT_EQ(list.GetPluginCount(), 0);
    EXPECT_EQ(registry.GetServiceProviderCount(kProbeService), 0);
    EXPECT_EQ(actions.GetActionCount(), 0);
    // The library is still mapped: its code runs while a component made from it lives.
    EXPECT_EQ(kept->liveProbes(), 1);
    EXPECT_EQ(kept->bump(), *kept->counterAddress());
}

// Bad bundles: each is refused with an error code and a message, and leaves nothing behind.
class BadBundleTest : public PlugInManagerTest {
protected:
    fs::path dir = qvtest::makeTempDir("bundles");

    // Gives the smallest valid resources. Anything in more is pasted right after the plug-in ID,
    // so it has to start with a comma. For example, resources("0xC000") gives an object with
    // format, version and pluginID "0xC000" and nothing else.
    static std::string resources(const std::string& pluginID = "0xA000",
                                 const std::string& more = "") {
        return R"({"format":"qvhost-resources","version":1,"pluginID":")" + pluginID + "\"" + more +
               "}";
    }
    // Builds a bundle folder from parts; passing nullopt leaves that part out, which is how the
    // rows with a missing file are made.
    fs::path bundle(const std::string& name, const std::optional<std::string>& json,
                    const std::optional<fs::path>& library) {
        fs::path b = dir / (name + ".bundle");
        fs::create_directories(b / "Resources");
        if (json) {
            qvtest::writeFile(b / "host-resources.json", *json);
        }
        if (library) {
            // The library is renamed after the bundle because the manager looks for lib<Name>.so;
            // under its old name it would be reported as missing.
            fs::copy_file(*library, b / ("lib" + name + ".so"));
        }
        return b;
    }
};

// These paths depend on kPlugIns, which is set further up: globals of one source file are
// initialised from top to bottom.
const fs::path kLibA = kPlugIns / "TestPlugA.bundle" / "libTestPlugA.so";
const fs::path kNoEntry = kPlugIns / "broken" / "libqvtest_noentry.so";
const fs::path kUnresolved = kPlugIns / "broken" / "libqvtest_unresolved.so";

TEST_F(BadBundleTest, RefusedWithAReason) {
    fs::path garbage = dir / "garbage.so";
    // The literal is split after \x7f because the E that follows is a hex digit too and would be
    // read as part of the escape.
    qvtest::writeFile(garbage, "\x7f"
                               "ELF but not really");
    fs::create_directories(dir / "NotABundle");
    // Defines a valid boss 0xA010. The menu row names it as its component, so that row is refused
    // because the boss handles no actions and not because it is unknown.
    const std::string aBosses =
        R"(,"bosses":[{"classID":"0xA010","interfaces":[{"iid":"0x7E5701","implID":"0xA001"}]}])";
    struct Row {
        const char* label;
        fs::path path;
        ErrorCode code;
        const char* message;
    };
    // A row breaks one thing and keeps the rest good, and the message shows which check refused
    // it. The bundles are built before the first load and lie side by side, so their names must
    // differ. An unresolved symbol has to be reported at load, by name, and not at its first call.
    const Row rows[] = {
        {"missing folder", dir / "Gone.bundle", kFileNotFound, "no such bundle folder"},
        {"folder not named .bundle", dir / "NotABundle", kBadFileFormat, "<Name>.bundle"},
        {"no resources", bundle("NoRes", std::nullopt, kLibA), kBadFileFormat,
         "no file host-resources.json"},
        {"resources not JSON", bundle("BadJson", "{\"format\":", kLibA), kBadFileFormat,
         "not valid JSON"},
        {"resources nested too deep",
         bundle("Deep", std::string(100, '[') + std::string(100, ']'), kLibA), kBadFileFormat,
         "nests deeper"},
        {"wrong format", bundle("Fmt", R"({"format":"other","version":1,"pluginID":1})", kLibA),
         kBadFileFormat, "not \"qvhost-resources\""},
        {"unknown key", bundle("Key", resources("0xA000", R"(,"boses":[])"), kLibA), kBadFileFormat,
         "unknown key \"boses\""},
        {"ID not a number", bundle("Id", resources("0xZZ"), kLibA), kBadFileFormat,
         "\"pluginID\" is not an ID"},
        {"no library", bundle("NoLib", resources(), std::nullopt), kFileNotFound,
         "no library libNoLib.so"},
        {"library not loadable", bundle("Garbage", resources(), garbage), kBadFileFormat,
         "cannot load the library"},
        {"unresolved symbol", bundle("Unres", resources(), kUnresolved), kBadFileFormat,
         "qvTestSymbolThatDoesNotExist"},
        {"no entry", bundle("NoEntry", resources(), kNoEntry), kBadFileFormat,
         "no entry GetPlugIn"},
        {"implementation without factory",
         bundle(
             "NoFactory",
             resources("0xA000",
                       R"(,"bosses":[{"classID":1,"interfaces":[{"iid":2,"implID":"0xA0FF"}]}])"),
             kLibA),
         kBadFileFormat, "implementation 0xA0FF has no factory"},
        {"service with unknown interface",
         bundle("Svc",
                resources("0xA000", R"(,"services":[{"serviceID":"0x9999","implID":"0xA001"}])"),
                kLibA),
         kBadFileFormat, "needs an \"iid\""},
        {"menu without action component",
         bundle("Menu",
                resources("0xA000",
                          aBosses +
                              R"(,"menus":[{"actionID":5,"titleKey":"x","component":"0xA010"}])"),
                kLibA),
         kBadFileFormat, "names no action component"},
    };
    // One manager takes all the rows, so anything left behind by a refused bundle would also spoil
    // the counts of the rows after it.
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string error;
        EXPECT_EQ(manager.LoadBundle(row.path, error), row.code);
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
        EXPECT_EQ(manager.GetLoadedCount(), 0);
        EXPECT_EQ(list.GetPluginCount(), 0);
        EXPECT_EQ(actions.GetActionCount(), 0);
    }
}

TEST_F(BadBundleTest, ClashesWithALoadedPlugInAreRefused) {
    load("TestPlugA");
    struct Row {
        const char* label;
        fs::path path;
        const char* message;
    };
    const Row rows[] = {
        {"same plug-in ID", bundle("Twin", resources("0xA000"), kLibA), "is loaded already"},
        // A second copy of the library has its own plug-in object, but the same factories.
        {"same implementations", bundle("Copy", resources("0xC000"), kLibA),
         "belongs to another plug-in"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        std::string error;
        // The code is kNotAllowed and not kBadFileFormat: these bundles are well formed and clash
        // only with what is loaded.
        EXPECT_EQ(manager.LoadBundle(row.path, error), kNotAllowed);
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
        EXPECT_EQ(manager.GetLoadedCount(), 1);
    }
    // The three actions are those of TestPlugA, so the refused bundles added none and removed
    // none.
    EXPECT_EQ(actions.GetActionCount(), 3);
}

TEST_F(BadBundleTest, LoadingAFolderKeepsTheGoodBundles) {
    fs::copy(kPlugIns / "TestPlugA.bundle", dir / "TestPlugA.bundle", fs::copy_options::recursive);
    bundle("Broken", "not json", kLibA);
    std::vector<std::string> errors = manager.LoadBundlesIn(dir);
    ASSERT_EQ(errors.size(), 1u);
    // rfind() with position 0 tests for a prefix: the error has to start with the name of the
    // bundle it is about.
    EXPECT_EQ(errors[0].rfind("Broken.bundle: ", 0), 0u) << errors[0];
    EXPECT_EQ(manager.GetLoadedCount(), 1);
    EXPECT_TRUE(list.IsLoaded(0xA000));
    // A folder that does not exist gives one error in the result, not an exception.
    EXPECT_EQ(manager.LoadBundlesIn(dir / "missing").size(), 1u);
}

} // namespace
