/*
 * Checks the functions that fill pop-up menus, turn a menu back into a path, and read or write
 * controls found by tag. The path tests fill a menu from a path and rebuild paths from its items,
 * so both directions must agree on the order. The tag tests use TaggedViews, whose root view
 * shares its controls with the test: a test changes a control directly and then looks it up
 * through the root. Overloads with similar names behave differently, so the argument types in the
 * calls matter.
 */
#include "foundation/popupMenus.h"

#include "foundation/dialogControls.h"
#include "platform/ui/Button.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TabViewItem.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

namespace {

using Titles = std::vector<std::string>;

TEST(PopupMenus, PathPopupListsComponentsFromTheFileName) {
    plat::PopUpButton popup;
    qv::setupPopupWithPath(&popup, "/jobs/spring/data/list.txt");
    EXPECT_EQ(popup.itemTitles(), (Titles{"list.txt", "data", "spring", "jobs"}));
    EXPECT_EQ(popup.indexOfSelectedItem(), 0);

    struct Row {
        const char* label;
        // The item at which the rebuilt path ends. Items run from the file name up to the top
        // folder, so the path is joined from the last item back to this one: index 1 gives jobs,
        // spring, data.
        long index;
        const char* path;
    };
    const Row rows[] = {
        {"index 1", 1, "/jobs/spring/data"},
        {"index 0", 0, "/jobs/spring/data/list.txt"},
        {"last item", 3, "/jobs"},
        {"beyond the items", 4, "/"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(qv::pathFromPopup(&popup, row.index), row.path);
    }
    popup.selectItemAtIndex(2);
    // An index of -1 stands for the selected item; item 2 is "spring", so the path is
    // "/jobs/spring".
    EXPECT_EQ(qv::pathFromPopup(&popup, -1), "/jobs/spring") << "down to the selection";
    EXPECT_EQ(qv::pathWithPopup(&popup), "/jobs/spring");
    popup.selectItemAtIndex(-1);
    EXPECT_EQ(qv::pathFromPopup(&popup, -1), "/") << "no selection names no item";
    EXPECT_EQ(qv::pathWithPopup(&popup), "/");

    // Items with a tag or without a title are passed over.
    popup.itemAtIndex(1)->setTag(5);
    // Item 1 was "data". With a tag on it, that level drops out of the path though the item is
    // still in the menu.
    EXPECT_EQ(qv::pathFromPopup(&popup, 0), "/jobs/spring/list.txt");
}

TEST(PopupMenus, RepeatedFolderNamesStay) {
    plat::PopUpButton popup;
    // The menu must keep both "a" items. If a repeated title were dropped, as in the array menu,
    // the rebuilt path would lack a level.
    qv::setupPopupWithPath(&popup, "/a/b/a/f.txt");
    EXPECT_EQ(popup.itemTitles(), (Titles{"f.txt", "a", "b", "a"}));
    EXPECT_EQ(qv::pathFromPopup(&popup, 0), "/a/b/a/f.txt");
    EXPECT_EQ(qv::pathFromPopup(&popup, 1), "/a/b/a");
}

TEST(PopupMenus, EmptyPopups) {
    plat::PopUpButton popup;
    EXPECT_EQ(qv::pathFromPopup(&popup, -1), "/");
    EXPECT_EQ(qv::pathFromPopup(&popup, 0), "/");
    // On an empty menu this function gives an empty text, whereas pathFromPopup gives "/".
    EXPECT_EQ(qv::pathWithPopup(&popup), "");
    qv::selectPopup(&popup, std::string("a"));
    EXPECT_EQ(popup.indexOfSelectedItem(), -1);
}

TEST(PopupMenus, ArrayPopupSelectsTheTitleOrTheFirst) {
    struct Row {
        const char* label;
        Titles titles;
        std::optional<std::string> title;
        // Expected index after filling. It is -1 only for the empty array; an unknown or absent
        // title selects item 0.
        long selected;
        Titles items;
    };
    // In the last row the later "a" replaces the earlier one, so the items become "b", "a" and the
    // match moves to index 1.
    const Row rows[] = {
        {"empty array", {}, std::string("a"), -1, {}},
        {"known title", {"a", "b", "c"}, std::string("b"), 1, {"a", "b", "c"}},
        {"unknown title", {"a", "b"}, std::string("z"), 0, {"a", "b"}},
        {"nil title", {"a", "b"}, std::nullopt, 0, {"a", "b"}},
        {"a repeat is dropped", {"a", "b", "a"}, std::string("a"), 1, {"b", "a"}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        plat::PopUpButton popup;
        // The old item must disappear, which shows that filling from an array clears the menu
        // first.
        popup.addItemWithTitle("old");
        qv::setupPopupWithArray(&popup, row.titles, row.title);
        EXPECT_EQ(popup.itemTitles(), row.items);
        EXPECT_EQ(popup.indexOfSelectedItem(), row.selected);
    }
}

TEST(PopupMenus, DirectoryPopupTakesOneExtension) {
    const auto folder = qvtest::makeTempDir("dir");
    // "d.NIB" is left out because the extension must match in letter case, and ".nib" because it
    // has no name before the dot. "e.x.nib" loses just its last extension.
    for (const char* name : {"b.nib", "a.nib", "c.txt", "d.NIB", "e.x.nib", ".nib"}) {
        qvtest::writeFile(folder / name, "");
    }
    plat::PopUpButton popup;
    popup.addItemWithTitle("kept");
    // The last argument says whether to clear the menu first: false appends after "kept", true
    // leaves only the new items.
    qv::setupPopupWithDirectory(&popup, folder.string(), "nib", false);
    EXPECT_EQ(popup.itemTitles(), (Titles{"kept", "a", "b", "e.x"}));
    qv::setupPopupWithDirectory(&popup, folder.string(), "txt", true);
    EXPECT_EQ(popup.itemTitles(), (Titles{"c"}));
    EXPECT_EQ(popup.indexOfSelectedItem(), 0);
}

// A view holding one control of each kind, tagged 1 to 5.
struct TaggedViews {
    // The members declared below already exist when this body runs. The item tag 42 differs from
    // the pop-up's own tag 2, so a test can tell which one was read.
    TaggedViews() {
        field->setTag(1);
        popup->setTag(2);
        box->setTag(3);
        tabs->setTag(4);
        other->setTag(5);
        popup->addItemsWithTitles({"x", "y"});
        popup->itemAtIndex(1)->setTag(42);
        tabs->addTabViewItem(plat::TabViewItem("7", "seven", std::make_shared<plat::View>()));
        tabs->addTabViewItem(plat::TabViewItem("12", "twelve", std::make_shared<plat::View>()));
        for (const auto& v :
             std::vector<std::shared_ptr<plat::View>>{field, popup, box, tabs, other}) {
            root.addSubview(v);
        }
    }
    plat::View root;
    std::shared_ptr<plat::TextField> field = std::make_shared<plat::TextField>();
    std::shared_ptr<plat::PopUpButton> popup = std::make_shared<plat::PopUpButton>();
    std::shared_ptr<plat::Button> box = std::make_shared<plat::Button>();
    std::shared_ptr<plat::TabView> tabs = std::make_shared<plat::TabView>();
    std::shared_ptr<plat::View> other = std::make_shared<plat::View>();
};

TEST(PopupMenus, ViewAndTagFunctions) {
    TaggedViews v;
    // The number is read past the leading space and ends at the first character that is no digit,
    // which gives 17.
    v.field->setStringValue(" 17 apples");
    v.popup->selectItemAtIndex(1);
    v.box->setState(1);
    v.tabs->selectTabViewItemAtIndex(1);
    struct Row {
        const char* label;
        long tag;
        long value;
    };
    const Row rows[] = {
        {"text field: its integer", 1, 17},
        {"pop-up: the selected item's tag", 2, 42},
        {"button: its state", 3, 1},
        {"tab view: the identifier", 4, 12},
        {"other view", 5, -1},
        {"no such tag", 99, -1},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        EXPECT_EQ(qv::getControlValue(&v.root, row.tag), row.value);
    }
    v.popup->selectItemAtIndex(-1);
    // An existing pop-up without a selection gives 0; -1 is the answer for a tag that is not found
    // or a view of another kind.
    EXPECT_EQ(qv::getControlValue(&v.root, 2L), 0) << "nothing selected";

    std::array<char, 255> buffer{};
    // The filler makes an unwanted write visible, since a zeroed buffer would look the same as an
    // empty result.
    buffer.fill('#');
    qv::getControlText(&v.root, std::int32_t{2}, buffer);
    EXPECT_EQ(buffer[0], '#') << "no selected item: the buffer stays";
    qv::getControlText(&v.root, std::int32_t{1}, buffer);
    EXPECT_STREQ(buffer.data(), " 17 apples");
    // The text needs 256 bytes with its terminating zero, one more than the buffer has. Nothing is
    // cut to fit: the earlier text stays.
    v.field->setStringValue(std::string(255, 'a'));
    qv::getControlText(&v.root, std::int32_t{1}, buffer);
    EXPECT_STREQ(buffer.data(), " 17 apples") << "255 bytes do not fit";

    qv::setControlText(&v.root, std::int32_t{2}, "y");
    EXPECT_EQ(v.popup->indexOfSelectedItem(), 1);
    qv::setControlText(&v.root, std::int32_t{2}, "nope");
    EXPECT_EQ(v.popup->indexOfSelectedItem(), 1) << "the selection stays when one is";
    v.popup->selectItemAtIndex(-1);
    qv::setControlText(&v.root, std::int32_t{2}, "nope");
    EXPECT_EQ(v.popup->indexOfSelectedItem(), 0) << "else the first item";
    qv::setControlText(&v.root, std::int32_t{1}, "typed");
    EXPECT_EQ(v.field->stringValue(), "typed");
    // A null text is ignored and does not clear the field.
    qv::setControlText(&v.root, std::int32_t{1}, nullptr);
    EXPECT_EQ(v.field->stringValue(), "typed");
}

// Which form a call reaches: the 32-bit tag with a C string is the pop-up group's; a long tag
// with a text is the dialog control functions'. The two differ for a pop-up's value.
TEST(PopupMenus, CallFormsReachTheirOwnBehaviour) {
    TaggedViews v;
    v.popup->selectItemAtIndex(1);
    EXPECT_EQ(qv::getControlValue(&v.root, 2L), 42) << "view + tag: the item's tag";
    // The control form counts from 1: the item at index 1 gives 2, although its tag is 42.
    EXPECT_EQ(qv::getControlValue(v.popup.get()), 2) << "control: index + 1";

    v.popup->selectItemAtIndex(-1);
    qv::setControlText(&v.root, std::int32_t{2}, "unknown");
    EXPECT_EQ(v.popup->indexOfSelectedItem(), 0) << "C-string form falls back to the first";
    v.popup->selectItemAtIndex(-1);
    // The same unknown title as above, but here no item gets selected.
    qv::setControlText(&v.root, 2L, std::optional<std::string>("unknown"));
    EXPECT_EQ(v.popup->indexOfSelectedItem(), -1) << "text form keeps the selection";

    // The field exists but is empty, so the result is an empty text and not a missing value.
    EXPECT_EQ(qv::getControlText(&v.root, 1L), std::optional<std::string>(""));
}

} // namespace
