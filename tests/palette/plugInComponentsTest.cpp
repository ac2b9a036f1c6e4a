/*
 * Drives the plug-in through the objects a host would call: the action handler, the service
 * provider, the start-up service and the script provider. The first fixture writes a string table
 * where a test needs one; its start-up test first drops the bundle and preferences globals, so
 * that what it then finds there was built by the service. The second fixture starts without a
 * document, because a request made with none open is a case of its own. Its requests go through
 * one helper, which returns the error code and leaves the answer text in a shared string for the
 * test to read next.
 */
#include "PaletteFixture.h"

#include "document/dataNode.h"
#include "host/ActionStateList.h"
#include "host/ISelectionManager.h"
#include "host/PlugIn.h"
#include "host/PlugInList.h"
#include "palette/MyAction.h"
#include "palette/MyScriptProvider.h"
#include "palette/MyServiceProvider.h"
#include "palette/MyStartupShutdown.h"
#include "palette/aboutBox.h"
#include "palette/plugInIDs.h"
#include "platform/core/standardFolders.h"
#include "platform/ui/NibClassRegistry.h"

// This suite plays the plug-in library: the start-up asks the host for its bundle by the ID in
// the library's plug-in object.
namespace host {
// Constant initialisation means the object is ready before dynamic initialisers run in other
// translation units. Its ID is set later, by the start-up test.
constinit PlugIn gPlugIn;
} // namespace host

namespace {

// The same ID has to go into the plug-in object and into the host's list, since the start-up finds
// its bundle by matching the two.
constexpr host::PluginID kTestPluginID = 0x159800;

class PlugInComponentsTest : public PaletteFixture {
protected:
    // The entries go into the file as raw XML, so they must be well formed. A later call replaces
    // the earlier table as a whole: the second about box case finds none of the first case's
    // texts.
    void useStrings(const std::string& entries) {
        writeFile("QuorvaneUI.bundle/Resources/MyStrings_E.xml",
                  "<MyStrings>" + entries + "</MyStrings>");
        qv::setupStrings(0);
    }
    void TearDown() override {
        // The string table is a global and would otherwise carry one test's texts into the next.
        qv::gStrings = plat::Value();
        PaletteFixture::TearDown();
    }
    qv::MyAction action{nullptr};
};

TEST_F(PlugInComponentsTest, TheAboutBoxNamesProductVersionAndYear) {
    const struct {
        const char* label;
        std::string strings;
        std::string message;
        std::string informative;
    } cases[] = {
        {"with the texts", "<about>%@ %@</about><copyright>© %d Tessivar</copyright>",
         "Quorvane 7.20", "© 2019 Tessivar"},
        {"without them: the keys", "<other>x</other>", "about", "copyright"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        useStrings(c.strings);
        // Clearing the transcript in each round lets the alert count below be exactly 1.
        driver->transcript().clear();
        // The answer must be queued before the call that raises the alert. It names the key
        // "about" in both rounds, although the message shown differs.
        driver->expectAlert(plat::AlertButton::kFirst, "about");
        qv::xtaboutxtrec rec;
        EXPECT_EQ(qv::doAbout(&rec), 0);
        EXPECT_EQ(rec.shown, 1);
        const auto alerts = driver->transcript().alerts();
        // Fatal on purpose, because the next lines index the first alert.
        ASSERT_EQ(alerts.size(), 1u);
        EXPECT_EQ(alerts[0].message, c.message);
        EXPECT_EQ(alerts[0].informativeText, c.informative);
    }
    // The menu's about entry passes no record.
    driver->expectAlert(plat::AlertButton::kFirst, "about");
    action.DoAction(nullptr, qv::kAboutAction, {}, nullptr);
    action.DoAction(nullptr, 0x12345, {}, nullptr);
    EXPECT_EQ(qv::sPanelController, nullptr) << "an unknown action does nothing";
}

TEST_F(PlugInComponentsTest, TheServiceProviderIsANamelessServiceOfNone) {
    qv::MyServiceProvider provider(nullptr);
    host::PMString name;
    provider.GetName(&name);
    EXPECT_EQ(name.utf8(), "Quorvane");
    EXPECT_EQ(provider.GetServiceID(), 0u);
    EXPECT_FALSE(provider.IsDefaultServiceProvider());
    EXPECT_EQ(provider.GetInstantiationPolicy(), host::IK2ServiceProvider::kInstancePerSession);
    EXPECT_TRUE(provider.HasMultipleIDs());
    // The list starts with a 7 so that an untouched list can be told from one that was cleared or
    // appended to.
    host::K2Vector<host::ServiceID> ids{7};
    provider.GetServiceIDs(ids);
    EXPECT_EQ(ids, (host::K2Vector<host::ServiceID>{7}));
}

// A start-up sets the plug-in up from its own bundle; a quit with the palette open brings it
// back at the next start-up.
TEST_F(PlugInComponentsTest, StartupAndShutdownCarryThePaletteOverAQuit) {
    std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) / "resources/Prefs.plist",
                               bundleDir / "Resources/Prefs.plist");
    writeFile("QuorvaneUI.bundle/Resources/MyStrings_E.xml",
              "<MyStrings><Panel>Q</Panel></MyStrings>");
    // The class registration, the bundle and the preferences are dropped here, so the checks after
    // the start-up can be met by its own work alone.
    qv::QuorvanePanel::unregisterNibClass();
    qv::gBundle.reset();
    qv::gPrefs.reset();
    // Both the ID and the list entry must be in place before Startup, which resolves the bundle
    // path through them.
    host::gPlugIn.SetPluginID(kTestPluginID);
    ASSERT_TRUE(
        host::GetApplication().plugInList().add(kTestPluginID, "QuorvaneUI", bundleDir.string()));
    qv::MyStartupShutdown service(nullptr);

    service.Startup();
    ASSERT_NE(qv::gBundle, nullptr);
    EXPECT_EQ(qv::gBundle->path(), bundleDir);
    ASSERT_NE(qv::gPrefs, nullptr);
    const std::string prefsFile =
        plat::applicationSupportFolder() + "/Tessivar/qvhost/Quorvane.plist";
    EXPECT_EQ(qv::gPrefs->filePath(), prefsFile);
    EXPECT_TRUE(std::filesystem::exists(prefsFile)) << "seeded from the bundle";
    EXPECT_EQ(palette(), nullptr) << "the seed has \"visible\" 0";

    action.DoAction(nullptr, qv::kShowPaletteAction, {}, nullptr);
    ASSERT_NE(palette(), nullptr);
    EXPECT_EQ(palette()->title(), "Q") << "the string table is set up";
    // A distinctive origin, so that the frame checked after the next start-up can't be mistaken
    // for a default position.
    palette()->setFrameOrigin({10, 20});
    service.Shutdown();
    EXPECT_EQ(palette(), nullptr);
    EXPECT_FALSE(plat::NibClassRegistry::shared().isRegistered("QuorvanePanel"));

    service.Startup();
    ASSERT_NE(palette(), nullptr);
    EXPECT_EQ(palette()->frame().origin, (plat::Point{10, 20}));
    // Closing by hand differs from Shutdown with the palette open: the closed state is what gets
    // remembered, so the third start-up shows nothing.
    palette()->performClose();
    service.Shutdown();
    service.Startup();
    EXPECT_EQ(palette(), nullptr) << "closed by hand before the quit";
    service.Shutdown();
    host::GetApplication().plugInList().remove(kTestPluginID);
}

class ScriptProviderTest : public PaletteFixture {
protected:
    host::ErrorCode request(const std::string& name, const std::vector<std::string>& args) {
        // Cleared first, so that an old message can't satisfy the check of a later request.
        reply.clear();
        return provider.HandleRequest(name, args, reply);
    }
    qv::MyScriptProvider provider{nullptr};
    std::string reply;
    // Member initialisers run before SetUp, so writeFile has to work as soon as the base class is
    // constructed.
    const std::string csv = writeFile("people.csv", "Name\nAnn\n");
};

TEST_F(ScriptProviderTest, RequestsNeedADocumentAndFittingArguments) {
    EXPECT_EQ(provider.GetRequestNames(),
              (std::vector<std::string>{"setDataSource", "setMode", "runSettings", "copyFrames",
                                        "createNumbers", "rules"}));
    // The name is checked before the document: an unknown request is an invalid item even with no
    // document open, while a known one fails for want of a document.
    EXPECT_EQ(request("unknown", {}), host::kInvalidItem);
    EXPECT_EQ(request("setMode", {"1"}), host::kFailure);
    EXPECT_EQ(reply, "no document is open");
    builder.emplace(true);
    builder->pages(1).textFrame({0, 0, 100, 100});
    const struct {
        const char* label;
        std::string name;
        std::vector<std::string> args;
        // A fragment of the expected reply, searched for within it, so the rest of the wording may
        // change.
        std::string why;
    } cases[] = {
        {"mode 2", "setMode", {"2"}, "setMode takes 0"},
        {"mode and more", "setMode", {"1", "1"}, "setMode takes 0"},
        {"no path", "setDataSource", {}, "takes a path"},
        {"three words", "setDataSource", {csv, "a", "b"}, "takes a path"},
        {"missing file", "setDataSource", {csv + ".gone"}, "no such data file"},
        {"a folder", "setDataSource", {dir.string()}, "no such data file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(request(c.name, c.args), host::kFailure);
        EXPECT_NE(reply.find(c.why), std::string::npos) << reply;
    }
    // The arguments are checked before anything is written, so a refused request leaves the
    // document's node without children.
    EXPECT_EQ(qv::nodeForDoc(builder->doc()).childCount(), 0u) << "nothing was stored";
}

TEST_F(ScriptProviderTest, TheDataSourceGoesWhereTheModeKeepsIt) {
    builder.emplace(true);
    builder->pages(1).textFrame({0, 0, 100, 100}).graphicFrame({0, 200, 100, 300});
    const host::UIDRef doc = builder->doc();
    const host::UIDRef frame = builder->items().GetRef(0);
    // No mode has been set yet, and in that state the source and the sheet go to the document.
    ASSERT_EQ(request("setDataSource", {csv, "Sheet 2"}), host::kSuccess);
    EXPECT_EQ(qv::dataPathForDoc(doc), csv);
    EXPECT_EQ(qv::sheetForDoc(doc), "Sheet 2");

    ASSERT_EQ(request("setMode", {"1"}), host::kSuccess);
    EXPECT_EQ(qv::modeForDoc(doc), 1);
    // In mode 1 the source belongs to the selected item, so the same request that worked for the
    // document now needs a selection.
    EXPECT_EQ(request("setDataSource", {csv}), host::kFailure) << "no selected item";
    host::activeSelection()->Select(host::UIDList(frame), 0, 0);
    ASSERT_EQ(request("setDataSource", {csv}), host::kSuccess);
    EXPECT_EQ(qv::dataPathForFrame(frame), csv);
    // Leaving out the sheet stores an empty one on the frame; it isn't inherited from the
    // document's "Sheet 2".
    EXPECT_EQ(qv::sheetForFrame(frame), "");
    EXPECT_EQ(qv::sheetForDoc(doc), "Sheet 2") << "the document's source stays";
}

TEST_F(ScriptProviderTest, AnOpenPaletteReadsTheNewSourceAtItsNextTick) {
    builder.emplace(true);
    builder->pages(1).textFrame({0, 0, 100, 100});
    qv::QuorvanePanelController::Class::showOrHide();
    runFor(0.3);
    ASSERT_NE(qv::sPanelController, nullptr);
    EXPECT_EQ(qv::sPanelController->tabData(), nullptr);
    ASSERT_EQ(request("setDataSource", {csv}), host::kSuccess);
    // The request just stores the path. The open palette notices it when its timer next fires,
    // hence the second run of the loop.
    runFor(0.3);
    ASSERT_NE(qv::sPanelController->tabData(), nullptr);
    EXPECT_EQ(qv::sPanelController->tabData()->keys(), (std::vector<std::string>{"Name"}));
}

} // namespace
