/*
 * Checks how a window's selection drives its concrete selection boss, seen through a probe that a
 * loaded test plug-in adds to that boss. The fixture loads the plug-in first and builds the
 * document afterwards, because the boss must be made with the extension already registered. The
 * tests then change the selection and read the probe's counters, the layout and text targets, or
 * the list of concrete suites. Host state is global, so it is reset before and after each test.
 */
#include "host/Application.h"
#include "host/IConcreteSelection.h"
#include "host/IIntegratorTarget.h"
#include "host/ISelectionManager.h"
#include "host/PlugInManager.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"

#include "TestProbe.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace host;

// A window's selection with the test plug-in's extension and probe added onto its concrete
// selection boss.
class SelectionBosses : public ::testing::Test {
protected:
    void SetUp() override {
        host::testing::resetHost();
        std::string error;
        // The bundle has to be loaded before the builder opens its document, or the concrete
        // selection would come up without the probe.
        ASSERT_EQ(manager_.LoadBundle(
                      std::filesystem::path(QV_TEST_PLUGIN_DIR) / "TestPlugA.bundle", error),
                  kSuccess)
            << error;
        GetApplication().setPlugInManager(&manager_);
        b.emplace(true);
        b->pages(1).textFrame({0, 0, 100, 100}, u"text").graphicFrame({0, 200, 100, 300});
    }
    void TearDown() override {
        // The document goes first, while the host it belongs to is still in its loaded state. The
        // plug-in manager is a member and lives on until after TearDown.
        b.reset();
        host::testing::resetHost();
    }
    ISelectionManager& selection() { return *activeSelection(); }
    IPMUnknown* concrete() { return selection().concreteSelections().front(); }

    PlugInManager manager_{GetApplication().plugInList(), GetApplication().serviceRegistry(),
                           GetApplication().actionManager()};
    // Optional, so that SetUp can delay the document until the plug-in is in place.
    std::optional<host::testing::DocBuilder> b;
};

TEST_F(SelectionBosses, ExtensionsHearStartupChangesAndShutdown) {
    // This pointer keeps the boss alive, which lets the shutdown counter be read after the window
    // has closed.
    InterfacePtr<qvtest::ITestProbe> probe(concrete());
    ASSERT_TRUE(probe);
    const int startups = probe->selectionStartups();
    const int shutdowns = probe->selectionShutdowns();
    const int changes = probe->selectionChanges();
    EXPECT_EQ(startups, 1) << "Startup when the concrete selection was made";
    selection().Select(b->items(), 0, 0);
    selection().DeselectAll();
    // One change for Select and one for DeselectAll. Counting from a baseline leaves out whatever
    // was reported during set-up.
    EXPECT_EQ(probe->selectionChanges() - changes, 2);
    EXPECT_EQ(selection().Select(UIDList(b->db(), {999999}), 0, 0), kNotAllowed);
    EXPECT_EQ(probe->selectionChanges() - changes, 2) << "a refused change is no change";
    GetApplication().closeWindows(b->doc());
    EXPECT_EQ(probe->selectionShutdowns() - shutdowns, 1) << "Shutdown at teardown";
}

// At most one of the two targets answers at a time: selecting items gives the layout target,
// selecting text replaces it with the text target.
TEST_F(SelectionBosses, TargetsFollowTheSelectionKind) {
    InterfacePtr<IConcreteSelection> sel(concrete(), IConcreteSelection::kDefaultIID);
    ASSERT_TRUE(sel);
    selection().Select(b->items(), 0, 0);
    ASSERT_NE(sel->QueryLayoutTarget(), nullptr);
    EXPECT_EQ(sel->QueryLayoutTarget()->GetUIDList(), b->items());
    EXPECT_EQ(sel->QueryTextTarget(), nullptr);

    const UIDRef story = b->currentStory();
    ASSERT_EQ(selection().SelectText(story, 1, 3), kSuccess);
    EXPECT_EQ(sel->QueryLayoutTarget(), nullptr);
    ASSERT_NE(sel->QueryTextTarget(), nullptr);
    const auto focus = sel->QueryTextTarget()->QueryTextFocus();
    ASSERT_TRUE(focus);
    EXPECT_EQ(focus->textModel, story);
    EXPECT_EQ(focus->start, 1);
    EXPECT_EQ(focus->end, 3);

    // A boss held past its window answers no targets instead of reading a gone selection.
    GetApplication().closeWindows(b->doc());
    EXPECT_EQ(sel->QueryLayoutTarget(), nullptr);
    EXPECT_EQ(sel->QueryTextTarget(), nullptr);
}

TEST_F(SelectionBosses, IntegratorListsTheConcreteSelections) {
    InterfacePtr<IIntegratorTarget> target(static_cast<IIntegratorTarget*>(
        selection().QueryInterface(IIntegratorTarget::kDefaultIID)));
    ASSERT_TRUE(target);
    // One suite is listed for each concrete selection that has the probe, so a second boss raises
    // the count from 1 to 2.
    EXPECT_EQ(target->concreteSuites<qvtest::ITestProbe>().size(), 1u);
    selection().addConcreteSelectionForTesting();
    EXPECT_EQ(target->concreteSuites<qvtest::ITestProbe>().size(), 2u);
    // An interface ID that nobody registered gives null.
    EXPECT_EQ(selection().QueryInterface(0x123456), nullptr);
}

} // namespace
