/*
 * Exercises the widgets by calling them directly, with no modal run, so that each test compares
 * their state right after a call. Small recorder classes stand in as action targets, data sources
 * and delegates; they store what the widgets report, and the tests compare those lists with the
 * exact sequence expected. The recorders are locals handed over by address, so each is declared
 * before the widget that uses it and is destroyed after it. The tests that show windows, send keys
 * through the application or install a main menu change the shared Application, and therefore
 * reset it as their last step.
 */
#include "platform/core/geometry.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <gtest/gtest.h>

namespace {

// Collects the actions it is sent, in order. Returning true tells the sender that the action was
// handled.
class Recorder : public plat::ActionTarget {
public:
    bool performAction(std::string_view action, plat::UiObject& sender) override {
        actions.emplace_back(action);
        // The clicked row has to be read here, during the action: the table reports -1 again once
        // the click is over. Senders that are not tables add nothing to clickedRows, so the two
        // lists can differ in length.
        if (auto* t = dynamic_cast<plat::TableView*>(&sender)) {
            clickedRows.push_back(t->clickedRow());
        }
        return true;
    }
    std::vector<std::string> actions;
    std::vector<long> clickedRows;
};

TEST(PopUpButton, OwnAddingDropsRepeatedTitlesItsMenuKeepsThem) {
    plat::PopUpButton p;
    EXPECT_EQ(p.indexOfSelectedItem(), -1);
    // The pop-up keeps titles unique by dropping the earlier item: the second "a" removes the
    // first, which leaves "b", "a". The first "a" was selected when it was added, so its removal
    // moves the selection to "b".
    p.addItemsWithTitles({"a", "b", "a"});
    EXPECT_EQ(p.itemTitles(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(p.titleOfSelectedItem(), "b") << "the first item added was selected, then dropped";
    p.removeAllItems();
    p.addItemWithTitle("x");
    EXPECT_EQ(p.indexOfSelectedItem(), 0) << "the first item of an empty pop-up is selected";
    // Adding through the menu goes around the pop-up's uniqueness rule, so a second "x" stays. The
    // later insert of "y" has no equal title and leaves both in place.
    p.menu()->addItemWithTitle("x", "", "");
    EXPECT_EQ(p.itemTitles(), (std::vector<std::string>{"x", "x"}));
    p.insertItemWithTitle("y", 0);
    EXPECT_EQ(p.itemTitles(), (std::vector<std::string>{"y", "x", "x"}));
}

TEST(PopUpButton, SelectionByTitleTagAndIndex) {
    plat::PopUpButton p;
    p.addItemsWithTitles({"one", "two", "three"});
    p.itemAtIndex(2)->setTag(9);
    EXPECT_FALSE(p.selectItemWithTitle("four"));
    EXPECT_EQ(p.indexOfSelectedItem(), 0) << "a missing title keeps the selection";
    EXPECT_TRUE(p.selectItemWithTag(9));
    EXPECT_EQ(p.indexOfSelectedItem(), 2);
    // Index -1 clears the selection, after which the title is nullopt rather than an empty string.
    p.selectItemAtIndex(-1);
    EXPECT_EQ(p.selectedItem(), nullptr);
    EXPECT_EQ(p.titleOfSelectedItem(), std::nullopt);
    p.selectItemAtIndex(1);
    // Removes the selected "two", leaving "one" and "three". Removal through the pop-up falls back
    // to index 0, while the same removal through the menu, below, leaves nothing selected.
    p.removeItemAtIndex(1);
    EXPECT_EQ(p.indexOfSelectedItem(), 0) << "the pop-up's own removal selects the first item";
    p.selectItemAtIndex(1);
    p.menu()->removeItemAtIndex(1);
    EXPECT_EQ(p.indexOfSelectedItem(), -1) << "the selected item left the menu";
}

// One successful choice followed by three refusals: an index out of range, a disabled item and a
// disabled pop-up. A refusal must neither send the action nor move the selection, hence the single
// recorded action and the index still at 1.
TEST(PopUpButton, ChoosingSendsTheActionUnlessDisabled) {
    Recorder r;
    auto p = std::make_shared<plat::PopUpButton>();
    p->addItemsWithTitles({"a", "b"});
    p->setTarget(&r);
    p->setAction("doPopup:");
    EXPECT_TRUE(p->chooseItemAtIndex(1));
    EXPECT_FALSE(p->chooseItemAtIndex(5));
    p->itemAtIndex(0)->setEnabled(false);
    EXPECT_FALSE(p->chooseItemAtIndex(0));
    p->setEnabled(false);
    EXPECT_FALSE(p->chooseItemAtIndex(1));
    EXPECT_EQ(r.actions, (std::vector<std::string>{"doPopup:"}));
    EXPECT_EQ(p->indexOfSelectedItem(), 1);
}

// Serves as both data source and delegate of a table. Cell text is the column identifier followed
// by the row, so "name4" proves that both reached the source correctly.
class Rows : public plat::TableDataSource, public plat::TableViewDelegate {
public:
    long numberOfRows(plat::TableView&) override { return count; }
    std::string objectValue(plat::TableView&, const plat::TableColumn& c, long row) override {
        return c.identifier() + std::to_string(row);
    }
    bool shouldSelectRow(plat::TableView&, long row) override { return row != vetoed; }
    void selectionDidChange(plat::TableView&) override { ++changes; }
    long count = 5;
    // No row has the number -1, so every row may be selected until a test sets this.
    long vetoed = -1;
    int changes = 0;
};

TEST(TableView, SelectionClicksAndReload) {
    Rows rows;
    Recorder r;
    auto t = std::make_shared<plat::TableView>();
    t->addTableColumn(plat::TableColumn("name"));
    t->setDataSource(&rows);
    t->setDelegate(&rows);
    t->setTarget(&r);
    t->setAction("doClick:");
    t->setDoubleAction("doDouble:");
    EXPECT_EQ(t->cellText(0, 4), "name4");
    // The source would answer "name5" for row 5, so the empty text shows that the table checks the
    // range itself. Column 1 does not exist either, as one column was added.
    EXPECT_EQ(t->cellText(0, 5), "");
    EXPECT_EQ(t->cellText(1, 0), "");

    t->clickRow(1);
    // With single selection a Command click replaces row 1 instead of adding to it.
    t->clickRow(3, plat::ModifierFlags::kCommand);
    EXPECT_EQ(t->selectedRowIndexes(), (std::set<long>{3})) << "single selection";
    t->setAllowsMultipleSelection(true);
    // Command now adds row 1 to row 3, and the Shift click extends from row 1 to row 4, which
    // fills in row 2. The selected row is then the one clicked last.
    t->clickRow(1, plat::ModifierFlags::kCommand);
    t->clickRow(4, plat::ModifierFlags::kShift);
    EXPECT_EQ(t->selectedRowIndexes(), (std::set<long>{1, 2, 3, 4}));
    EXPECT_EQ(t->selectedRow(), 4);
    rows.vetoed = 0;
    // A veto protects the selection but does not silence the click: row 0 still appears in
    // clickedRows.
    t->clickRow(0);
    EXPECT_EQ(t->selectedRowIndexes(), (std::set<long>{1, 2, 3, 4})) << "the delegate said no";
    // A double click sends the single action first and then the double one, both with row 2 as the
    // clicked row. That gives six "doClick:" for five clicks and one double click.
    t->doubleClickRow(2);
    EXPECT_EQ(t->clickedRow(), -1) << "only while the actions run";
    EXPECT_EQ(r.actions, (std::vector<std::string>{"doClick:", "doClick:", "doClick:", "doClick:",
                                                   "doClick:", "doClick:", "doDouble:"}));
    EXPECT_EQ(r.clickedRows, (std::vector<long>{1, 3, 1, 4, 0, 2, 2}));

    // The table works with the count it took at the last reload, so changing the source alone has
    // no effect. After the reload rows 0 and 1 are valid and nothing remains selected.
    rows.count = 2;
    EXPECT_EQ(t->numberOfRows(), 5) << "counted at the last reload";
    t->reloadData();
    EXPECT_EQ(t->numberOfRows(), 2);
    EXPECT_EQ(t->selectedRowIndexes(), (std::set<long>{}));
    EXPECT_FALSE(t->clickRow(3)) << "beyond the rows";
}

// Records the commands and the text after each edit. It claims cancelOperation: alone; returning
// false for other commands leaves them to the field, which is how Return still sends the field's
// action.
class CommandTaker : public plat::TextFieldDelegate {
public:
    bool doCommand(plat::TextField&, std::string_view command) override {
        commands.emplace_back(command);
        return command == "cancelOperation:";
    }
    void textDidChange(plat::TextField& f) override { changes.push_back(f.stringValue()); }
    std::vector<std::string> commands;
    std::vector<std::string> changes;
};

TEST(Window, KeysReachButtonsAndTheFirstResponder) {
    Recorder r;
    CommandTaker taker;
    auto w = std::make_shared<plat::Window>();
    auto ok = std::make_shared<plat::Button>();
    ok->setTarget(&r);
    ok->setAction("ok:");
    auto field = std::make_shared<plat::TextField>();
    field->setDelegate(&taker);
    field->setTarget(&r);
    field->setAction("field:");
    w->contentView()->addSubview(ok);
    w->contentView()->addSubview(field);
    // Return is offered to the default button before the first responder. Disabling the button
    // further down lets the same key through to the field as insertNewline:.
    w->setDefaultButton(ok.get());
    ASSERT_TRUE(w->makeFirstResponder(field.get()));

    EXPECT_TRUE(w->sendKey({"\r"}));
    ok->setEnabled(false);
    EXPECT_TRUE(w->sendKey({"\r"})) << "Return goes to the field when the button is disabled";
    EXPECT_TRUE(w->sendKey({"a"}));
    EXPECT_TRUE(w->sendKey({"b"}));
    // Escape arrives as cancelOperation:, which the delegate consumes, so it adds neither text nor
    // an action. Command-q finds no taker and must not be typed as a "q".
    EXPECT_TRUE(w->sendKey({"\x1b"}));
    EXPECT_FALSE(w->sendKey({"q", plat::ModifierFlags::kCommand}));
    EXPECT_EQ(field->stringValue(), "ab");
    EXPECT_EQ(taker.changes, (std::vector<std::string>{"a", "ab"}));
    EXPECT_EQ(taker.commands, (std::vector<std::string>{"insertNewline:", "cancelOperation:"}));
    // The three "field:" entries fit one each for Return, "a" and "b": the field sends its action
    // as text is typed, too.
    EXPECT_EQ(r.actions, (std::vector<std::string>{"ok:", "field:", "field:", "field:"}));

    auto other = std::make_shared<plat::Window>();
    EXPECT_FALSE(other->makeFirstResponder(field.get())) << "not in that window";
    field->setEditable(false);
    EXPECT_FALSE(w->sendKey({"c"}));
    plat::Application::shared().resetForTesting();
}

// Counts close notices and lets a test decide whether the window may close.
class Closer : public plat::WindowDelegate {
public:
    bool windowShouldClose(plat::Window&) override { return allow; }
    void windowWillClose(plat::Window&) override { ++closes; }
    bool allow = true;
    int closes = 0;
};

TEST(Window, WillCloseOncePerShowingAndTheApplicationHoldsItOnScreen) {
    Closer closer;
    std::weak_ptr<plat::Window> weak;
    {
        auto w = std::make_shared<plat::Window>();
        w->setDelegate(&closer);
        w->makeKeyAndOrderFront();
        // A weak pointer is kept so that the end of the block drops the test's own reference; what
        // keeps the window alive afterwards is the application.
        weak = w;
    }
    ASSERT_FALSE(weak.expired()) << "on screen, the application holds it";
    auto& app = plat::Application::shared();
    EXPECT_EQ(app.keyWindow(), weak.lock().get());
    closer.allow = false;
    EXPECT_FALSE(weak.lock()->performClose());
    EXPECT_EQ(closer.closes, 0);
    closer.allow = true;
    // The temporary from lock() holds the window until this statement ends, so it can finish
    // closing before it is destroyed. The next line can then expect it to be gone.
    weak.lock()->close();
    EXPECT_TRUE(weak.expired()) << "closed and released";
    EXPECT_EQ(closer.closes, 1);
    EXPECT_EQ(app.keyWindow(), nullptr);

    auto w = std::make_shared<plat::Window>();
    w->setDelegate(&closer);
    // The count starts at 1 from the first window. Closing a window that was not shown gives 2,
    // the repeated close adds nothing, and showing it again allows one more notice, making 3.
    w->close();
    w->close();
    w->orderFront();
    w->close();
    EXPECT_EQ(closer.closes, 3) << "once before showing, once after";
    app.resetForTesting();
}

TEST(Window, CentreAndDescribe) {
    auto w = std::make_shared<plat::Window>();
    w->setTitle("T");
    w->setFrame({{0, 0}, {440, 305}});
    w->center();
    EXPECT_EQ(w->frame().origin, (plat::Point{500, 403.33333333333331}));
    auto field = std::make_shared<plat::TextField>();
    field->setTag(3);
    field->setStringValue("x");
    auto untagged = std::make_shared<plat::Button>();
    auto box = std::make_shared<plat::View>();
    auto check = std::make_shared<plat::Button>();
    check->setButtonType(plat::ButtonType::kSwitch);
    check->setIdentifier("preview");
    check->setState(1);
    box->addSubview(check);
    w->contentView()->addSubview(field);
    w->contentView()->addSubview(untagged);
    w->contentView()->addSubview(box);
    // The description lists the title and then the controls, going down into nested views: the
    // check box is found inside a plain view. A tag labels a control, or "#" and its identifier;
    // the untagged button and the plain view have neither and are left out.
    EXPECT_EQ(w->describe(), "\"T\" 3=\"x\" #preview=\"1\"");
}

TEST(Menu, ItemsMoveBetweenMenusAndKeyEquivalentsFire) {
    Recorder r;
    auto main = std::make_shared<plat::Menu>("main");
    auto file = std::make_shared<plat::Menu>("File");
    auto fileItem = main->addItemWithTitle("File", "", "");
    fileItem->setSubmenu(file);
    auto save = file->addItemWithTitle("Save", "save:", "s");
    save->setKeyEquivalentModifierMask(plat::ModifierFlags::kCommand);
    save->setTarget(&r);
    EXPECT_EQ(file->supermenuItem(), fileItem.get());
    auto& app = plat::Application::shared();
    app.setMainMenu(main);
    // The mask has to match exactly as tested: "s" without Command does nothing, and disabling the
    // item blocks even the full combination. Just one "save:" is recorded for three key events.
    EXPECT_TRUE(app.sendKeyEvent({"s", plat::ModifierFlags::kCommand}));
    EXPECT_FALSE(app.sendKeyEvent({"s"}));
    save->setEnabled(false);
    EXPECT_FALSE(app.sendKeyEvent({"s", plat::ModifierFlags::kCommand}));
    EXPECT_EQ(r.actions, (std::vector<std::string>{"save:"}));

    auto other = std::make_shared<plat::Menu>("other");
    // An item belongs to one menu at a time. Adding it to another takes it out of the first, which
    // ends up empty.
    other->addItem(save);
    EXPECT_EQ(file->numberOfItems(), 0);
    EXPECT_EQ(save->menu(), other.get());
    EXPECT_EQ(other->indexOfItemWithTitle("Save"), 0);
    EXPECT_EQ(other->itemWithTag(5), nullptr);
    app.resetForTesting();
}

TEST(Views, SearchOrderAndTabs) {
    auto root = std::make_shared<plat::View>();
    auto a = std::make_shared<plat::View>();
    auto deep = std::make_shared<plat::View>();
    auto b = std::make_shared<plat::View>();
    deep->setIdentifier("x");
    deep->setTag(7);
    b->setIdentifier("x");
    b->setTag(7);
    auto mid = std::make_shared<plat::View>();
    // The match under the first child sits two levels deeper than the one in b, so the search
    // order decides which is found.
    mid->addSubview(deep);
    a->addSubview(mid);
    root->addSubview(a);
    root->addSubview(b);
    EXPECT_EQ(root->viewWithIdentifier("x"), deep.get()) << "depth first, before a later sibling";
    EXPECT_EQ(root->viewWithTag(7), deep.get());
    // Views start with tag 0, so the search stops at the root itself.
    EXPECT_EQ(root->viewWithTag(0), root.get()) << "the view itself counts";
    b->addSubview(mid);
    EXPECT_EQ(mid->superview(), b.get());
    EXPECT_TRUE(a->subviews().empty());

    plat::TabView tabs;
    auto first = std::make_shared<plat::View>();
    auto second = std::make_shared<plat::View>();
    tabs.addTabViewItem({"1", "One", first});
    tabs.addTabViewItem({"2", "Two", second});
    EXPECT_EQ(tabs.indexOfSelectedTabViewItem(), 0);
    EXPECT_TRUE(tabs.selectTabViewItemWithIdentifier("2"));
    // Only the selected tab's view is in the view tree; selecting another tab swaps it.
    EXPECT_EQ(tabs.subviews(), (std::vector<std::shared_ptr<plat::View>>{second}));
    EXPECT_FALSE(tabs.selectTabViewItemWithIdentifier("3"));

    plat::ProgressIndicator bar;
    bar.setMaxValue(1);
    bar.incrementBy(0.5);
    // 0.5 + 0.75 would be 1.25, which is cut to the maximum of 1.
    bar.incrementBy(0.75);
    EXPECT_DOUBLE_EQ(bar.doubleValue(), 1) << "kept within the bounds";
}

TEST(Geometry, TextForms) {
    EXPECT_EQ(plat::stringFromPoint({400, 400.5}), "{400, 400.5}");
    EXPECT_EQ(plat::stringFromRect({{1, 2}, {3, 4}}), "{{1, 2}, {3, 4}}");
    // Reading is lenient: braces are optional, a comma or a space separates the numbers, and a
    // missing number is 0. A nan also becomes 0 without affecting its neighbour, so "{nan, 3}"
    // gives {0, 3}.
    const struct {
        const char* text;
        plat::Point point;
    } cases[] = {{"{400, 400}", {400, 400}},
                 {"400 400", {400, 400}},
                 {"{-1.5,2e1}", {-1.5, 20}},
                 {"", {0, 0}},
                 {"7", {7, 0}},
                 {"{nan, 3}", {0, 3}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(plat::pointFromString(c.text), c.point);
    }
    EXPECT_EQ(plat::rectFromString("{{1, 2}, {3, 4}}"), (plat::Rect{{1, 2}, {3, 4}}));
}

} // namespace
