/*
 * Tests the path from nib XML to live user interface objects. Reading checks the text and gives a
 * reusable nib; instantiating builds the objects, fills the owner's outlets, connects actions to
 * the owner and finally wakes it. The owners differ in what they declare, which shows how a full
 * match, missing names and wrong types are handled. Most cases share the sample fixture, so its
 * tags, titles and element order are part of what these tests expect.
 */
#include "platform/ui/Nib.h"

#include "platform/ui/Application.h"
#include "platform/ui/Box.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"

#include <gtest/gtest.h>

namespace {

// QV_FIXTURE_DIR has to be defined by the build as a string literal, since the path is made when
// the program starts.
const std::filesystem::path kNibs = std::filesystem::path(QV_FIXTURE_DIR) / "nibs";

// An owner with every outlet and action of the sample nib, and a table data source.
class FullOwner : public plat::NibOwner, public plat::WindowDelegate, public plat::TableDataSource {
public:
    // The outlet calls refer to the fields below, which are already constructed when this body
    // runs.
    FullOwner() {
        addOutlet("_panel", panel);
        addOutlet("_nameField", nameField);
        addOutlet("_modeBtn", modeBtn);
        addOutlet("_scrollView", scrollView);
        addOutlet("_tableView", tableView);
        addOutlet("_progressBar", progressBar);
        addOutlet("_menu", menu);
        for (const char* name : {"doModeBtn:", "doPreviewBtn:", "doRadio:", "doTableView:",
                                 "doControl:", "doCancelBtn:", "doCopy:"}) {
            // The lambda keeps a pointer to this owner, so it must not run after the owner is
            // gone. Copying the name pointer is fine because it points to a string literal.
            addAction(name, [this, name](plat::UiObject& sender) {
                fired.push_back(name);
                lastSender = &sender;
            });
        }
    }
    void awakeFromNib() override { awakeCalls++; }
    void windowWillClose(plat::Window&) override { closes++; }
    long numberOfRows(plat::TableView&) override { return 3; }
    std::string objectValue(plat::TableView&, const plat::TableColumn&, long row) override {
        return "row " + std::to_string(row);
    }

    // The panel and the menu are top-level objects and are held strongly. The controls between
    // them are held weakly, as they live in the panel's view tree.
    std::shared_ptr<plat::Panel> panel;
    std::weak_ptr<plat::TextField> nameField;
    std::weak_ptr<plat::PopUpButton> modeBtn;
    std::weak_ptr<plat::ScrollView> scrollView;
    std::weak_ptr<plat::TableView> tableView;
    std::weak_ptr<plat::ProgressIndicator> progressBar;
    std::shared_ptr<plat::Menu> menu;
    std::vector<std::string> fired;
    // Used just to compare addresses with the control that fired.
    plat::UiObject* lastSender = nullptr;
    int awakeCalls = 0;
    int closes = 0;
};

// Has only the panel and the OK action.
class SmallOwner : public plat::NibOwner {
public:
    SmallOwner() {
        addOutlet("_panel", panel);
        addAction("doControl:", [this](plat::UiObject&) { ok++; });
    }
    void awakeFromNib() override { awake = true; }
    std::shared_ptr<plat::Panel> panel;
    int ok = 0;
    bool awake = false;
};

class NibTest : public ::testing::Test {
protected:
    // Windows are known to the shared application, so it is reset to keep one test's panel out of
    // the next.
    void TearDown() override { plat::Application::shared().resetForTesting(); }
};

TEST_F(NibTest, SampleLoadsWithItsControlsFoundByTagAndOutlet) {
    FullOwner owner;
    auto result = plat::loadNibFile(kNibs / "Sample.nib", owner);
    ASSERT_TRUE(result) << result.error;
    EXPECT_EQ(owner.awakeCalls, 1);
    EXPECT_TRUE(result.ignoredOutlets.empty());
    EXPECT_TRUE(result.missingActions.empty());
    // The two are the panel and the menu; the controls inside the panel are not counted.
    ASSERT_EQ(result.topLevelObjects.size(), 2u);
    ASSERT_TRUE(owner.panel);
    EXPECT_EQ(owner.panel->title(), "Sample");
    EXPECT_EQ(owner.panel->frame(), (plat::Rect{{100, 100}, {400, 300}}));
    // The owner has three base classes, and the cast picks the one whose pointer the panel stores.
    EXPECT_EQ(owner.panel->delegate(), static_cast<plat::WindowDelegate*>(&owner));

    plat::View* content = owner.panel->contentView();
    // The lookup returns a plain view, so the cast also checks that the tag belongs to a text
    // field.
    auto* name = dynamic_cast<plat::TextField*>(content->viewWithTag(3));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name, owner.nameField.lock().get());
    EXPECT_EQ(name->stringValue(), "Name:");
    // The nib names the field that has the focus at the start, without the panel having been
    // shown.
    EXPECT_EQ(owner.panel->firstResponder(), name);
    auto* label = dynamic_cast<plat::TextField*>(content->viewWithTag(4));
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->isEditable());

    auto mode = owner.modeBtn.lock();
    ASSERT_TRUE(mode);
    EXPECT_EQ(mode->itemTitles(), (std::vector<std::string>{"document", "textFrame"}));
    // Index and tag are separate numbers: the second item has index 1 but carries tag 7.
    EXPECT_EQ(mode->indexOfSelectedItem(), 1);
    EXPECT_EQ(mode->selectedItem()->tag(), 7);

    auto table = owner.tableView.lock();
    ASSERT_TRUE(table);
    EXPECT_EQ(owner.scrollView.lock()->documentView(), table.get());
    EXPECT_EQ(content->viewWithTag(10), table.get()) << "found through the scroll view";
    EXPECT_EQ(table->numberOfRows(), 3);
    // The arguments are column, then row: column 0 and row 2 reach objectValue with row 2, which
    // answers "row 2".
    EXPECT_EQ(table->cellText(0, 2), "row 2");
    EXPECT_TRUE(table->allowsMultipleSelection());
    ASSERT_EQ(table->tableColumns().size(), 1u);
    EXPECT_EQ(table->tableColumns()[0].headerTitle(), "Column");

    EXPECT_NE(content->viewWithTag(12), nullptr) << "the first tab shows";
    EXPECT_EQ(content->viewWithTag(13), nullptr) << "the second tab's view is not in the tree";
    EXPECT_DOUBLE_EQ(owner.progressBar.lock()->maxValue(), 1);
    EXPECT_EQ(dynamic_cast<plat::TextView*>(content->viewWithTag(15))->string(), "notes");

    auto* ok = dynamic_cast<plat::Button*>(content->viewWithTag(1));
    EXPECT_EQ(owner.panel->defaultButton(), ok);
    // A carriage return is what the Return key sends and "\x1b" is Escape; the key events in a
    // later test rely on both.
    EXPECT_EQ(ok->keyEquivalent(), "\r");
    EXPECT_EQ(dynamic_cast<plat::Button*>(content->viewWithTag(2))->keyEquivalent(), "\x1b");

    ASSERT_TRUE(owner.menu);
    ASSERT_EQ(owner.menu->numberOfItems(), 3);
    // The order is an action item, a separator and an item with a submenu, so indexes count the
    // separator too.
    EXPECT_TRUE(owner.menu->itemAtIndex(1)->isSeparatorItem());
    ASSERT_TRUE(owner.menu->itemAtIndex(2)->hasSubmenu());
    EXPECT_EQ(owner.menu->itemAtIndex(2)->submenu()->itemWithTag(2)->title(), "inner");
    EXPECT_EQ(owner.menu->itemAtIndex(0)->keyEquivalentModifierMask(),
              plat::ModifierFlags::kCommand);
}

TEST_F(NibTest, AWindowWithoutIdentifierIsNamedAfterItsNib) {
    SmallOwner owner;
    ASSERT_TRUE(plat::loadNibFile(kNibs / "Sample.nib", owner));
    ASSERT_TRUE(owner.panel);
    // The fallback identifier is the file name without its extension: "Sample.nib" gives "Sample".
    EXPECT_EQ(owner.panel->identifier(), "Sample");

    std::string error;
    auto fromText = plat::Nib::fromText(
        R"(<nib version="1"><panel outlet="_panel" title="T" identifier="own"/></nib>)", error);
    ASSERT_TRUE(fromText) << error;
    SmallOwner named;
    ASSERT_TRUE(fromText->instantiate(named));
    EXPECT_EQ(named.panel->identifier(), "own") << "a nib's own identifier stays";
}

TEST_F(NibTest, FiringControlsCallsTheOwnersActions) {
    FullOwner owner;
    ASSERT_TRUE(plat::loadNibFile(kNibs / "Sample.nib", owner));
    plat::View* content = owner.panel->contentView();
    auto* preview = dynamic_cast<plat::Button*>(content->viewWithTag(6));
    ASSERT_TRUE(preview->performClick());
    // State 0 after one click means the sample loads this switch turned on.
    EXPECT_EQ(preview->state(), 0) << "a switch toggles";
    auto mode = owner.modeBtn.lock();
    // Choosing an item both changes the selection and fires the action, as the list of fired names
    // below shows.
    ASSERT_TRUE(mode->chooseItemAtIndex(0));
    EXPECT_EQ(mode->indexOfSelectedItem(), 0);
    auto* radioB = dynamic_cast<plat::Button*>(content->viewWithTag(9));
    ASSERT_TRUE(radioB->performClick());
    EXPECT_EQ(radioB->state(), 1);
    EXPECT_EQ(dynamic_cast<plat::Button*>(content->viewWithTag(8))->state(), 0)
        << "its radio sibling turned off";
    owner.tableView.lock()->doubleClickRow(1);
    ASSERT_TRUE(owner.menu->performActionForItemAtIndex(0));
    // The exact list fixes the order and the count: one name per gesture, and turning off the
    // radio sibling adds no second "doRadio:".
    EXPECT_EQ(owner.fired, (std::vector<std::string>{"doPreviewBtn:", "doModeBtn:", "doRadio:",
                                                     "doTableView:", "doCopy:"}));
    EXPECT_EQ(owner.lastSender, owner.menu->itemAtIndex(0));

    // Return presses the default button, Escape the Cancel button.
    owner.fired.clear();
    // Key events go through the application, so the panel must first become the key window to
    // receive them.
    owner.panel->makeKeyAndOrderFront();
    EXPECT_TRUE(plat::Application::shared().sendKeyEvent({"\r"}));
    EXPECT_TRUE(plat::Application::shared().sendKeyEvent({"\x1b"}));
    EXPECT_EQ(owner.fired, (std::vector<std::string>{"doControl:", "doCancelBtn:"}));
    owner.panel->close();
    owner.panel->close();
    EXPECT_EQ(owner.closes, 1) << "windowWillClose once";
}

TEST_F(NibTest, OwnerWithoutSomeOutletsStillLoadsIt) {
    SmallOwner owner;
    auto result = plat::loadNibFile(kNibs / "Sample.nib", owner);
    ASSERT_TRUE(result) << result.error;
    EXPECT_TRUE(owner.awake);
    ASSERT_TRUE(owner.panel);
    // The comparison is exact, so order matters: unknown outlet names come sorted, followed by the
    // delegate and data source roles this owner cannot fill.
    EXPECT_EQ(
        result.ignoredOutlets,
        (std::vector<std::string>{"_menu", "_modeBtn", "_nameField", "_progressBar", "_scrollView",
                                  "_tableView", "delegate of panel", "dataSource of tableView"}));
    // SmallOwner is no WindowDelegate, so the panel loads without a delegate instead of failing.
    EXPECT_EQ(owner.panel->delegate(), nullptr);
    auto* ok = dynamic_cast<plat::Button*>(owner.panel->contentView()->viewWithTag(1));
    ok->performClick();
    EXPECT_EQ(owner.ok, 1);
    // An action the owner lacks stays connected and does nothing.
    auto* cancel = dynamic_cast<plat::Button*>(owner.panel->contentView()->viewWithTag(2));
    // False tells the caller that no action ran, although the button still has one set.
    EXPECT_FALSE(cancel->sendAction());
    EXPECT_NE(std::find(result.missingActions.begin(), result.missingActions.end(), "doCancelBtn:"),
              result.missingActions.end());
}

TEST_F(NibTest, ControlOutlivingItsOwnerDoesNotCallIt) {
    // Declared outside the block so that the panel and its buttons live on after the owner is
    // destroyed.
    std::shared_ptr<plat::Panel> panel;
    {
        SmallOwner owner;
        ASSERT_TRUE(plat::loadNibFile(kNibs / "Sample.nib", owner));
        panel = owner.panel;
    }
    auto* ok = dynamic_cast<plat::Button*>(panel->contentView()->viewWithTag(1));
    // The target reads as null once the owner is gone. A plain pointer would still lead to the
    // owner's lambda, which increments a member of a dead object.
    EXPECT_EQ(ok->target(), nullptr);
    EXPECT_FALSE(ok->sendAction());
}

TEST_F(NibTest, BadNibsAreErrors) {
    // These faults are found while reading, before an owner is involved. The expected text is a
    // part of the message, so it may stand among other details.
    const struct {
        const char* label;
        std::string xml;
        std::string error;
    } cases[] = {
        {"not XML", "<nib><panel>", "not well-formed"},
        {"wrong root", "<panel/>", "root element"},
        {"unknown element", "<nib><slider/></nib>", "cannot stand at the top"},
        {"unknown attribute", "<nib><panel><button titel='x'/></panel></nib>",
         "unknown attribute \"titel\""},
        {"bad tag", "<nib><panel><button tag='1x'/></panel></nib>", "tag is no integer"},
        {"bad frame", "<nib><view frame='1 2 3'/></nib>", "frame must be four numbers"},
        {"bad flag", "<nib><view hidden='maybe'/></nib>", "hidden must be true or false"},
        {"outlet twice", "<nib><view outlet='a'/><view outlet='a'/></nib>", "connected twice"},
        {"text content", "<nib><view>hello</view></nib>", "texts go into attributes"},
        {"button kind", "<nib><panel><button kind='toggle'/></panel></nib>", "button kind"},
        {"item in table", "<nib><tableView><item/></tableView></nib>", "cannot be in a table"},
        {"default outside window", "<nib><button default='true'/></nib>", "can be default"},
        {"target alone", "<nib><panel><button target='owner'/></panel></nib>", "needs an action"},
        {"delegate not owner", "<nib><panel delegate='x'/></nib>", "can only be \"owner\""},
        {"version", "<nib version='2'/>", "unknown nib version"},
        {"tab selected", "<nib><tabView selected='3'><tab/></tabView></nib>", "names no tab"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh string per case keeps an earlier message from satisfying a later check.
        std::string error;
        EXPECT_EQ(plat::Nib::fromText(c.xml, error), nullptr);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
}

TEST_F(NibTest, LimitsStopDeepAndLargeFiles) {
    std::string deep = "<nib>";
    // The closing tags below match these 40 views, so the text is well-formed and depth is the
    // reason it is refused.
    for (int i = 0; i < 40; ++i) {
        deep += "<view>";
    }
    for (int i = 0; i < 40; ++i) {
        deep += "</view>";
    }
    deep += "</nib>";
    std::string error;
    EXPECT_EQ(plat::Nib::fromText(deep, error), nullptr);
    EXPECT_NE(error.find("nesting deeper"), std::string::npos);
    plat::NibLimits small;
    // The root counts as an element too: nib plus three views makes 4, which is over the limit of
    // 3.
    small.maxObjects = 3;
    EXPECT_EQ(plat::Nib::fromText("<nib><view/><view/><view/></nib>", error, small), nullptr);
    EXPECT_NE(error.find("more than 3 elements"), std::string::npos);
    small.maxFileBytes = 10;
    // This text has 18 bytes against a limit of 10, and its two elements stay within the limit of
    // 3, so size alone stops it.
    EXPECT_EQ(plat::Nib::fromText("<nib><view/></nib>", error, small), nullptr);
}

TEST_F(NibTest, OutletOfTheWrongKindIsAnError) {
    std::string error;
    auto nib = plat::Nib::fromText("<nib><view outlet='_panel'/></nib>", error);
    // Reading succeeds because the type of the field behind "_panel" is known to the owner alone;
    // the mismatch shows up on instantiation.
    ASSERT_TRUE(nib) << error;
    SmallOwner owner;
    auto result = nib->instantiate(owner);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("cannot hold a view"), std::string::npos) << result.error;
    // A failed load must not wake the owner, whose outlets may be unset.
    EXPECT_FALSE(owner.awake);
}

TEST_F(NibTest, MissingNibIsAnErrorAndNamesStayInTheirFolder) {
    SmallOwner owner;
    auto result = plat::loadNibFile(kNibs / "Nowhere.nib", owner);
    EXPECT_FALSE(result);
    EXPECT_NE(result.error.find("cannot read nib"), std::string::npos);
    EXPECT_FALSE(owner.awake);
    EXPECT_EQ(plat::Nib::pathForName(kNibs, "Sample"), kNibs / "Sample.nib");
    // The second name would lead back to the existing sample file, so it is refused for its form.
    // "Missing" is well formed but has no file.
    for (const char* name : {"", "../nibs/Sample", ".hidden", "a/b", "Missing"}) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(plat::Nib::pathForName(kNibs, name));
    }
}

TEST_F(NibTest, EachInstantiationMakesNewObjects) {
    std::string error;
    auto nib = plat::Nib::fromFile(kNibs / "Sample.nib", error);
    ASSERT_TRUE(nib) << error;
    SmallOwner a;
    SmallOwner b;
    ASSERT_TRUE(nib->instantiate(a));
    ASSERT_TRUE(nib->instantiate(b));
    // One parsed nib serves both owners, and separate panels mean that changing one leaves the
    // other alone.
    EXPECT_NE(a.panel, b.panel);
}

} // namespace

namespace {

// One object may serve owners that name it differently: blank-separated outlet names.
class TwoNameOwner : public plat::NibOwner {
public:
    // Two pairs of names whose fields can hold the same object: a panel also fits the window
    // field, and both weak fields take a progress indicator.
    TwoNameOwner() {
        addOutlet("_panel", panel);
        addOutlet("window", window);
        addOutlet("_progressBar", bar);
        addOutlet("progressBar", sameBar);
    }
    std::shared_ptr<plat::Panel> panel;
    std::shared_ptr<plat::Window> window;
    std::weak_ptr<plat::ProgressIndicator> bar;
    std::weak_ptr<plat::ProgressIndicator> sameBar;
};

TEST(NibOutlets, BlankSeparatedNamesConnectOneObjectToEach) {
    std::string error;
    // The double blank in the first list must not produce an empty name, and the second list shows
    // that order does not matter.
    const auto nib = plat::Nib::fromText(R"(<nib version="1"><panel outlet="_panel  window">
        <progressIndicator outlet="progressBar _progressBar"/></panel></nib>)",
                                         error);
    ASSERT_NE(nib, nullptr) << error;
    TwoNameOwner owner;
    ASSERT_TRUE(nib->instantiate(owner));
    EXPECT_NE(owner.panel, nullptr);
    EXPECT_EQ(owner.window, owner.panel);
    EXPECT_NE(owner.bar.lock(), nullptr);
    EXPECT_EQ(owner.bar.lock(), owner.sameBar.lock());

    // A name given twice is still a second connection of one outlet.
    const auto twice = plat::Nib::fromText(
        R"(<nib version="1"><panel outlet="_panel"><progressIndicator outlet="progressBar _panel"/></panel></nib>)",
        error);
    TwoNameOwner other;
    // Refusal may come from reading or from instantiating. The && keeps a null nib from being
    // dereferenced.
    EXPECT_FALSE(twice && twice->instantiate(other));
}

} // namespace
