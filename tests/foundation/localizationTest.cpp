/*
 * Checks how interface texts are exchanged for those of the user's language, by localizing
 * windows, views and menus and reading the texts back. The fixture gives each of its tests a
 * temporary bundle with copies of the string tables, clears the locale variables and resets the
 * shared bundle and string table. A test then picks a language through LANG, which loads the
 * table, and localizes afterwards. The bundle and the table are globals, so they must be reset
 * before a test and loaded before anything is localized. The walk over controls is tested without
 * the fixture, as it needs no table.
 */
#include "foundation/localization.h"

#include "foundation/strings.h"
#include "platform/ui/Box.h"
#include "platform/ui/Menu.h"
#include "platform/ui/MenuItem.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Panel.h"
#include "platform/ui/PopUpButton.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "platform/ui/TabView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TextField.h"
#include "platform/ui/TextView.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

namespace {

// Receives the panel when the nib is instantiated. The outlet name given here has to equal the
// outlet attribute in the nib text, or the pointer stays empty.
class Owner : public plat::NibOwner {
public:
    Owner() { addOutlet("_panel", panel); }
    std::shared_ptr<plat::Panel> panel;
};

// A window whose texts are all keys: in a box inside a tab, behind a scroll view, in a pop-up.
const char* kKeyedNib = R"(<nib>
  <panel outlet="_panel" title="preview">
    <textField tag="3" text="mode:"/>
    <textField tag="4" text="name:"/>
    <textField tag="5"/>
    <button tag="2" title="cancel"/>
    <popUpButton tag="6"><item title="choose"/><item title="noSuchKey"/></popUpButton>
    <tabView tag="7">
      <tab identifier="1" label="column">
        <box tag="8" title="mode"><button tag="9" kind="switch" title="ok"/></box>
      </tab>
    </tabView>
    <scrollView>
      <tableView tag="10"><column identifier="column" title="untranslated"/><column/></tableView>
    </scrollView>
    <textView tag="11" text="mode"/>
  </panel>
</nib>)";

class Localization : public ::testing::Test {
protected:
    void SetUp() override {
        bundle_ = qvtest::makeTempDir() / "QuorvaneUI.bundle";
        std::filesystem::create_directories(bundle_ / "Resources");
        // The tables are copied rather than read in place, so a test may overwrite one in its own
        // bundle without touching the source tree.
        for (const char* name : {"MyStrings", "MyStrings_D", "MyStrings_E", "MyStrings_F"}) {
            std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) / "resources" /
                                           (std::string(name) + ".xml"),
                                       bundle_ / "Resources" / (std::string(name) + ".xml"));
        }
        // By the usual locale rules the first three variables outrank LANG. Left set on a
        // developer's machine, they could override the language a test asks for.
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            unsetenv(v);
        }
        // Both globals may still hold what an earlier test loaded, so they are dropped before the
        // new bundle is put in place.
        qv::gBundle.reset();
        qv::gStrings = plat::Value();
        qv::setupCocoa(plat::Bundle::atPath(bundle_));
        driver_->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    }
    void TearDown() override {
        driver_->verifyDone();
        qv::gBundle.reset();
        qv::gStrings = plat::Value();
        unsetenv("LANG");
    }
    // Empties the table before loading, so that a second call in the same test cannot go on
    // showing words of the previous language.
    void language(const char* lang) {
        setenv("LANG", lang, 1);
        qv::gStrings = plat::Value();
        qv::setupStrings(-1);
    }
    // Builds a fresh window on each call. Localizing overwrites the keys with words, so a window
    // that was already localized could not be used for the next language. The returned pointer
    // keeps the panel alive after the local owner is gone.
    std::shared_ptr<plat::Panel> keyedWindow() {
        std::string error;
        auto nib = plat::Nib::fromText(kKeyedNib, error);
        EXPECT_TRUE(nib) << error;
        Owner owner;
        EXPECT_TRUE(nib->instantiate(owner));
        return owner.panel;
    }

    std::filesystem::path bundle_;
    std::shared_ptr<plat::ScriptedDriver> driver_ = std::make_shared<plat::ScriptedDriver>();
    // Must stay below driver_: members are built in order of declaration, so the driver exists
    // when the scope takes it, and the scope is destroyed first.
    plat::ScopedDriver scope_{driver_};
};

// Finds a view by tag and checks its type in one step, as the cast gives null for a missing tag as
// well as for another type. The tag must name a view of type T, since the result is handed back as
// a reference.
template <typename T>
T& at(plat::Window& w, long tag) {
    auto* v = dynamic_cast<T*>(w.contentView()->viewWithTag(tag));
    EXPECT_NE(v, nullptr) << "tag " << tag;
    return *v;
}

TEST_F(Localization, WindowShowsTheTextsOfTheUsersLanguage) {
    // French has no table here, so its row expects the English words: the fallback is tested along
    // with the two real translations.
    const struct {
        const char* lang;
        const char* title;
        const char* mode;
        const char* cancel;
        const char* choose;
        const char* column;
        const char* box;
    } cases[] = {
        {"de_DE.UTF-8", "Vorschau", "Modus:", "Abbrechen", "Ausw\xC3\xA4hlen", "Spalte", "Modus"},
        {"en_US.UTF-8", "Preview", "Mode:", "Cancel", "Choose", "Column", "Mode"},
        {"fr_FR.UTF-8", "Preview", "Mode:", "Cancel", "Choose", "Column", "Mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lang);
        language(c.lang);
        auto w = keyedWindow();
        ASSERT_TRUE(w);
        qv::localizeWindow(*w);
        EXPECT_EQ(w->title(), c.title);
        EXPECT_EQ(at<plat::TextField>(*w, 3).stringValue(), c.mode);
        EXPECT_EQ(at<plat::TextField>(*w, 4).stringValue(), "Name:") << "the colon stays";
        EXPECT_EQ(at<plat::TextField>(*w, 5).stringValue(), "");
        EXPECT_EQ(at<plat::Button>(*w, 2).title(), c.cancel);
        // An item without an entry in the table keeps its key as its title, instead of becoming
        // empty.
        EXPECT_EQ(at<plat::PopUpButton>(*w, 6).itemTitles(),
                  (std::vector<std::string>{c.choose, "noSuchKey"}));
        auto& tabs = at<plat::TabView>(*w, 7);
        EXPECT_EQ(tabs.tabViewItems()[0].label(), c.column);
        EXPECT_EQ(at<plat::Box>(*w, 8).title(), c.box);
        EXPECT_EQ(at<plat::Button>(*w, 9).title(), "OK") << "a button in a box in a tab";
        auto& table = at<plat::TableView>(*w, 10);
        // The column's title in the nib has no translation, but its identifier "column" has one,
        // and that decides the header. The second column has neither and stays empty.
        EXPECT_EQ(table.tableColumns()[0].headerTitle(), c.column) << "through the identifier";
        EXPECT_EQ(table.tableColumns()[1].headerTitle(), "");
        auto& text = at<plat::TextView>(*w, 11);
        // "mode" does have an entry, as the box title above shows, so the unchanged text means
        // that text views are passed over and not that the lookup failed.
        EXPECT_EQ(text.string(), "mode") << "a text view keeps its text";
        EXPECT_EQ(text.textContainerInset(), (plat::Size{0, 2}));
    }
}

// A trailing mark is set aside for the lookup and put back after it: "cancel:" is looked up as
// "cancel", gives "Abbrechen" and ends as "Abbrechen:". A full stop is not such a mark, so
// "cancel." finds no entry and comes back unchanged. A missing text gives an empty string.
TEST_F(Localization, StringsKeepTheirTrailingMark) {
    language("de_DE.UTF-8");
    const struct {
        const char* label;
        std::optional<std::string> text;
        const char* shown;
    } cases[] = {
        {"nil", std::nullopt, ""},
        {"empty", "", ""},
        {"colon alone", ":", ":"},
        {"colon", "cancel:", "Abbrechen:"},
        {"question", "cancel?", "Abbrechen?"},
        {"bang", "cancel!", "Abbrechen!"},
        {"ellipsis", "cancel\xE2\x80\xA6", "Abbrechen\xE2\x80\xA6"},
        {"full stop looked up whole", "cancel.", "cancel."},
        {"no entry", "Some text:", "Some text:"},
        {"plain", "cancel", "Abbrechen"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(qv::localizeString(c.text), c.shown);
    }
}

TEST_F(Localization, PopUpItemsAreTranslatedTwiceAndMenusWithTheirSubmenus) {
    // Has to be written before language() loads the English table. The entries form a chain, a to
    // b to c, so one lookup would give "b" and a second one gives "c".
    qvtest::writeFile(bundle_ / "Resources" / "MyStrings_E.xml",
                      "<t><a>b</a><b>c</b><top>Top</top><sub>Sub</sub><leaf>Leaf</leaf></t>");
    language("en_US.UTF-8");
    auto popUp = std::make_shared<plat::PopUpButton>();
    popUp->addItemWithTitle("a");
    auto view = std::make_shared<plat::View>();
    view->addSubview(popUp);
    qv::localizeView(*view);
    EXPECT_EQ(popUp->itemTitleAtIndex(0), "c") << "a -> b -> c";

    plat::Menu menu("top");
    auto item = menu.addItemWithTitle("sub", "", "");
    auto submenu = std::make_shared<plat::Menu>("sub");
    submenu->addItemWithTitle("leaf", "", "");
    // The submenu has a title of its own beside that of the item that opens it. Both start as
    // "sub" and both are checked below.
    item->setSubmenu(submenu);
    qv::localizeTitle(menu);
    qv::localizeMenu(menu);
    EXPECT_EQ(menu.title(), "Top");
    EXPECT_EQ(item->title(), "Sub");
    EXPECT_EQ(submenu->title(), "Sub");
    EXPECT_EQ(submenu->itemAtIndex(0)->title(), "Leaf");
}

// language() is not called, so the table is still the empty value from SetUp, and the keys stay,
// colon included.
TEST_F(Localization, WithoutATableEveryTextStaysAsWritten) {
    auto w = keyedWindow();
    qv::localizeWindow(*w);
    EXPECT_EQ(w->title(), "preview");
    EXPECT_EQ(at<plat::TextField>(*w, 3).stringValue(), "mode:");
}

TEST_F(Localization, ViewsInsideControlsAreLeftAlone) {
    language("de_DE.UTF-8");
    auto root = std::make_shared<plat::View>();
    auto button = std::make_shared<plat::Button>();
    button->setTitle("ok");
    auto inner = std::make_shared<plat::TextField>();
    // "cancel" has a German entry, so if the walk reached this field its text would change.
    inner->setStringValue("cancel");
    button->addSubview(inner);
    root->addSubview(button);
    qv::localizeView(*root);
    EXPECT_EQ(inner->stringValue(), "cancel");
    qv::localizeView(*inner);
    EXPECT_EQ(inner->stringValue(), "cancel") << "the view itself is not examined";
}

struct Walk {
    std::vector<long> seen;
    long stopAt = -1;
};

// Notes the tag before answering, so the control that says no is itself part of the recorded list.
unsigned char visit(plat::Control* control, void* userData) {
    auto* walk = static_cast<Walk*>(userData);
    walk->seen.push_back(control->tag());
    return control->tag() == walk->stopAt ? 0 : 1;
}

TEST(EnumControls, StopsOnlyTheViewWhoseControlSaidNo) {
    auto make = [](long tag) {
        auto b = std::make_shared<plat::Button>();
        b->setTag(tag);
        return b;
    };
    auto root = std::make_shared<plat::View>();
    auto group = std::make_shared<plat::View>();
    group->addSubview(make(1));
    group->addSubview(make(2));
    group->addSubview(make(3));
    auto outer = make(4);
    outer->addSubview(make(5)); // inside a control: never reached
    root->addSubview(group);
    root->addSubview(outer);
    root->addSubview(make(6));
    Walk all;
    qv::EnumControls(*root, visit, &all);
    EXPECT_EQ(all.seen, (std::vector<long>{1, 2, 3, 4, 6}));
    Walk stopped;
    // Control 2 says no, which skips its sibling 3 in the same group. The walk then goes on in the
    // root with 4 and 6, so a refusal ends one view's list and not the whole walk.
    stopped.stopAt = 2;
    qv::EnumControls(*root, visit, &stopped);
    EXPECT_EQ(stopped.seen, (std::vector<long>{1, 2, 4, 6}));
}

} // namespace
