/*
 * Runs the rules list and the single-rule editor as modal dialogs against a real document and
 * checks what ends up stored in it. A test stores rules, queues the user's steps on the driver and
 * then starts the dialog, which plays the steps until one closes it. The order matters: steps
 * queued after runModal would come too late. Results are read back from the document, and the
 * trails of focus and window contents show the state the dialog was in before each step.
 */
#include "palette/RuleController.h"
#include "palette/RulesController.h"

#include "document/dataNode.h"
#include "foundation/CPrefs.h"
#include "helpers/ToolDialogFixture.h"
#include "host/IDataBase.h"
#include "host/Object.h"
#include "host/testing/DocBuilder.h"
#include "merge/Rule.h"
#include "merge/rules.h"
#include "platform/core/Workspace.h"
#include "platform/core/utf.h"
#include "platform/ui/ControlRef.h"
#include "platform/ui/TextField.h"

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class RulesEditor : public ToolDialogFixture {
protected:
    void SetUp() override {
        ToolDialogFixture::SetUp();
        builder.emplace(false);
        builder->pages(1);
    }
    void TearDown() override {
        // One test sets up the preferences global; dropping it here keeps it out of the following
        // tests.
        qv::gPrefs.reset();
        builder.reset();
        ToolDialogFixture::TearDown();
    }
    host::UIDRef doc() const { return builder->doc(); }
    // Stores rules named and mapped as given, in that order.
    void store(const std::vector<std::pair<std::string, std::string>>& rules) {
        qv::RuleList list;
        for (const auto& [name, column] : rules) {
            auto rule = qv::Rule::create();
            ASSERT_TRUE(rule->setName(name));
            rule->setContentOf(column);
            list.push_back(rule);
        }
        ASSERT_TRUE(qv::saveRules(list, doc()));
    }
    Names storedNames() const {
        Names names;
        for (const auto& rule : qv::rulesForDoc(doc())) {
            names.push_back(rule->name());
        }
        return names;
    }
    // The editor's steps for a new rule, OK included.
    void addRule(const std::string& name, const std::string& column) {
        driver->click("add").setText("name", name).setText("contentOf", column).click("ok");
    }

    std::optional<host::testing::DocBuilder> builder;
};

TEST_F(RulesEditor, AddedRulesAreSortedByName) {
    const struct {
        // The names are compared by character code, which puts "Beta" before "alpha".
        const char* label;
        const char* added;
        Names expected;
    } cases[] = {
        {"between its neighbours", "beta", {"alpha", "beta", "gamma"}},
        {"capitals before small letters", "Beta", {"Beta", "alpha", "gamma"}},
        {"after the last", "zeta", {"alpha", "gamma", "zeta"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Stored out of order on purpose: the expected results show the whole list sorted, not
        // just the new rule put in its place.
        store({{"gamma", "g"}, {"alpha", "a"}});
        addRule(c.added, "col");
        driver->click("ok");
        EXPECT_TRUE(qv::RulesController::runModal(doc()));
        EXPECT_EQ(storedNames(), c.expected);
    }
}

TEST_F(RulesEditor, EditorRefusesNamesAndEmptyColumns) {
    const struct {
        const char* label;
        const char* name;
        const char* column;
        // The field that gets the focus after the refusal. The name is checked first, so with both
        // fields empty the focus goes to the name.
        const char* focus;
    } cases[] = {
        {"empty name", "", "col", "name"},         {"leading digit", "2nd", "col", "name"},
        {"a blank", "a b", "col", "name"},         {"a prefix", "x:y", "col", "name"},
        {"empty name and column", "", "", "name"}, {"empty column", "ok", "", "contentOf"},
    };
    store({{"alpha", "a"}});
    watchFocus();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const std::size_t beepsBefore = beeps();
        driver->click("add").setText("name", c.name).setText("contentOf", c.column).click("ok");
        // The editor is still open: its Cancel ends it, then the list's OK stores.
        driver->click("cancel").click("ok");
        EXPECT_TRUE(qv::RulesController::runModal(doc()));
        EXPECT_EQ(beeps(), beepsBefore + 1);
        ASSERT_GE(focusTrail.size(), 2u);
        // The trail has an entry before each step and grows over the rounds, so it is read from
        // its end: the last entry precedes the list's OK, the one before it the editor's Cancel,
        // when the refused field still had the focus.
        EXPECT_EQ(focusTrail[focusTrail.size() - 2], c.focus);
        EXPECT_EQ(storedNames(), Names{"alpha"});
    }
}

TEST_F(RulesEditor, SelectionShowsTheRuleAndRemoveTakesEverySelectedRow) {
    store({{"a", "colA"}, {"b", "colB"}, {"c", "colC"}, {"d", "colD"}});
    watchFocus();
    // Rows count from 0, so 0, 1 and 3 are a, b and d, and c is left.
    driver->selectRows("rules", {1}).selectRows("rules", {0, 1, 3}).click("remove").click("ok");
    EXPECT_TRUE(qv::RulesController::runModal(doc()));
    EXPECT_EQ(storedNames(), Names{"c"});
    // One entry for each of the four queued steps, taken before the step is made.
    ASSERT_EQ(windowTrail.size(), 4u);
    // Nothing selected at first, then b, then d as the last one selected; after Remove none.
    EXPECT_NE(windowTrail[0].find("#contentOf=\"\""), std::string::npos) << windowTrail[0];
    EXPECT_NE(windowTrail[1].find("#contentOf=\"colB\""), std::string::npos) << windowTrail[1];
    EXPECT_NE(windowTrail[2].find("#contentOf=\"colD\""), std::string::npos) << windowTrail[2];
    EXPECT_NE(windowTrail[3].find("#contentOf=\"\""), std::string::npos) << windowTrail[3];
}

TEST_F(RulesEditor, RemoveIsDisabledWithoutSelection) {
    store({{"a", "colA"}});
    driver->click("remove").click("ok");
    EXPECT_TRUE(qv::RulesController::runModal(doc()));
    // The strict driver reports the click that could not be made.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_NE(failures.front().find("remove"), std::string::npos) << failures.front();
    // This failure was the expected one, so it is taken out before the fixture ends.
    failures.clear();
    EXPECT_EQ(storedNames(), Names{"a"});
}

TEST_F(RulesEditor, RenamedAlikeBothStayAndTheFirstIsSelected) {
    store({{"alpha", "a"}, {"beta", "b"}, {"gamma", "g"}});
    watchFocus();
    // Row 2 is gamma. Renamed to alpha it sorts behind the old alpha, which keeps its place, so
    // the columns come out as a, g, b. Names need not be unique, and selecting by name after the
    // edit finds the first.
    driver->doubleClick("rules", 2).setText("name", "alpha").click("ok");
    // After the edit the first alpha (the old one, column "a") is selected.
    driver->click("ok");
    EXPECT_TRUE(qv::RulesController::runModal(doc()));
    EXPECT_NE(windowTrail.back().find("#contentOf=\"a\""), std::string::npos) << windowTrail.back();
    const qv::RuleList stored = qv::rulesForDoc(doc());
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(stored[0]->name(), "alpha");
    EXPECT_EQ(stored[0]->contentOf(), "a");
    EXPECT_EQ(stored[1]->name(), "alpha");
    EXPECT_EQ(stored[1]->contentOf(), "g");
    EXPECT_EQ(stored[2]->name(), "beta");
}

TEST_F(RulesEditor, ReturnAndTabEditTheReplacements) {
    store({});
    // The person clicks into the replacements field once the editor is up.
    bool focused = false;
    // This hook runs before each step and has to hand over to the driver itself, or no queued step
    // would be made. The title tells the editor from the list, which is open first.
    plat::Application::shared().setModalStepHook([&](plat::ModalSession& session) {
        plat::Window& window = session.window();
        if (!focused && window.contentView() != nullptr) {
            if (plat::View* field = plat::ControlRef("replacements").find(*window.contentView());
                field != nullptr && window.title() == "Rule") {
                window.makeFirstResponder(field);
                // Done once, so that later steps keep whatever focus they set.
                focused = true;
            }
        }
        return driver->performNextStep(window);
    });
    driver->click("add").setText("name", "size").setText("contentOf", "col");
    // In this field Return adds a line and does not press OK; Tab adds two blanks and does not
    // leave the field. The typed keys therefore give "S=small", a line break, two blanks and
    // "L=large".
    driver->setText("replacements", "S=small").pressKey(std::string(plat::kReturnKey));
    driver->pressKey(std::string(plat::kTabKey)).pressKey("L=large").click("ok").click("ok");
    EXPECT_TRUE(qv::RulesController::runModal(doc()));
    const qv::RuleList stored = qv::rulesForDoc(doc());
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->replacements(), "S=small\n  L=large");
}

TEST_F(RulesEditor, DelegateHandlesOnlyReturnAndTab) {
    const auto controller = qv::RuleController::create();
    auto field = std::make_shared<plat::TextField>();
    field->setStringValue("x");
    // A true result means the command was dealt with here. The two accepted commands append a line
    // break and then two blanks to "x"; the two refused ones leave the text alone.
    EXPECT_TRUE(controller->doCommand(*field, "insertNewline:"));
    EXPECT_TRUE(controller->doCommand(*field, "insertTab:"));
    EXPECT_FALSE(controller->doCommand(*field, "cancelOperation:"));
    EXPECT_FALSE(controller->doCommand(*field, "insertNewlineIgnoringFieldEditor:"));
    EXPECT_EQ(field->stringValue(), "x\n  ");
}

TEST_F(RulesEditor, CancelDropsEveryChange) {
    store({{"alpha", "a"}, {"beta", "b"}});
    // The list goes from alpha, beta to alpha, beta, gamma. Row 0 then becomes omega and sorts
    // last, so the row 0 removed next is beta. Cancel has to undo an addition, a change and a
    // removal at once.
    addRule("gamma", "g");
    driver->doubleClick("rules", 0).setText("name", "omega").click("ok");
    driver->selectRows("rules", {0}).click("remove").click("cancel");
    EXPECT_FALSE(qv::RulesController::runModal(doc()));
    const qv::RuleList stored = qv::rulesForDoc(doc());
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0]->name(), "alpha");
    EXPECT_EQ(stored[0]->contentOf(), "a");
    EXPECT_EQ(stored[1]->name(), "beta");
}

TEST_F(RulesEditor, EditorCancelLeavesTheRule) {
    auto rule = qv::Rule::create();
    ASSERT_TRUE(rule->setName("keep"));
    rule->setContentOf("col");
    rule->setReplacements("a=b");
    // The column is emptied as well: Cancel skips the checks that OK would make, so it closes the
    // editor even with a value that would be refused.
    driver->expectWindow("Rule").setText("name", "other").setText("contentOf", "").click("cancel");
    EXPECT_FALSE(qv::RuleController::runModal(rule));
    EXPECT_EQ(rule->name(), "keep");
    EXPECT_EQ(rule->contentOf(), "col");
    EXPECT_EQ(rule->replacements(), "a=b");

    // The fields open with the rule's values and OK takes them as typed, nothing trimmed.
    driver->setText("replacements", " x = y ").click("ok");
    EXPECT_TRUE(qv::RuleController::runModal(rule));
    EXPECT_EQ(rule->name(), "keep");
    EXPECT_EQ(rule->contentOf(), "col");
    EXPECT_EQ(rule->replacements(), " x = y ");
    // A null rule gives false at once; no steps are queued that could close a window.
    EXPECT_FALSE(qv::RuleController::runModal(std::shared_ptr<qv::Rule>()));
}

TEST_F(RulesEditor, OkStoresAndOtherSettingsSurvive) {
    // Path and mode live in the same data node as the rules, so saving the rules must change their
    // part and leave the rest.
    qv::setDataPathForDoc(doc(), std::string("/data/people.csv"));
    qv::setModeForDoc(doc(), 1);
    store({{"alpha", "a"}});
    addRule("beta", "b");
    driver->click("ok");
    EXPECT_TRUE(qv::RulesController::runModal(doc()));
    EXPECT_EQ(storedNames(), (Names{"alpha", "beta"}));
    EXPECT_EQ(qv::dataPathForDoc(doc()), std::optional<std::string>("/data/people.csv"));
    EXPECT_EQ(qv::modeForDoc(doc()), 1);
}

TEST_F(RulesEditor, ListOkRefusesAStoredNameTheDocumentCannotKeep) {
    // An element name that XML reads but that cannot be stored again.
    builder->db()
        ->instantiate(doc().GetUID())
        ->SetLabel(qv::kDataNodeKey,
                   plat::toUtf16("<Quorvane><path>/d.csv</path><Rules><fine contentOf=\"f\"/>"
                                 "<x:y contentOf=\"bad\">v=1</x:y></Rules></Quorvane>"));
    ASSERT_EQ(storedNames(), (Names{"fine", "x:y"}));
    watchFocus();
    // The first OK is refused with a beep and leaves the list open with the bad rule selected,
    // which is why Remove works without a row being selected by the test. The second OK then
    // stores.
    driver->click("ok").click("remove").click("ok");
    EXPECT_TRUE(qv::RulesController::runModal(doc()));
    EXPECT_EQ(beeps(), 1u);
    // The refused OK selected the bad rule, which Remove then took away.
    EXPECT_NE(windowTrail[1].find("#contentOf=\"bad\""), std::string::npos) << windowTrail[1];
    EXPECT_EQ(storedNames(), Names{"fine"});
    EXPECT_EQ(qv::dataPathForDoc(doc()), std::optional<std::string>("/d.csv"));
}

TEST_F(RulesEditor, PrefsButtonShowsThePreferencesFile) {
    qv::setupPrefs();
    ASSERT_NE(qv::gPrefs, nullptr);
    // Written to disk first, so that the path handed to the workspace names an existing file.
    ASSERT_TRUE(qv::gPrefs->save());
    auto& workspace = plat::Workspace::shared();
    workspace.setOpener({});
    // The workspace is shared, so old requests are cleared before the count and this test's own at
    // the end.
    workspace.clearRequestsForTesting();
    driver->click("prefs").click("cancel");
    EXPECT_FALSE(qv::RulesController::runModal(doc()));
    ASSERT_EQ(workspace.requests().size(), 1u);
    EXPECT_EQ(workspace.requests()[0].kind, plat::WorkspaceRequest::Kind::kOpenFile);
    EXPECT_EQ(workspace.requests()[0].target, qv::gPrefs->filePath());
    workspace.clearRequestsForTesting();
}

TEST_F(RulesEditor, MissingNibStoresNothing) {
    store({{"alpha", "a"}});
    // The file is taken from the bundle before the dialog loads it. The load then fails with an
    // alert, runModal returns false, and the stored rules stay as they were.
    std::filesystem::remove(qv::gBundle->resourcesPath() / "Rules.nib");
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib: %@");
    EXPECT_FALSE(qv::RulesController::runModal(doc()));
    EXPECT_EQ(storedNames(), Names{"alpha"});
}

} // namespace
