/*
 * Checks how texts are looked up by key and how alerts show them. A test typically writes small
 * XML tables into a bundle in a temporary directory, makes it current with open(), loads a table
 * with setupStrings into the global gStrings, and reads it through stringForKey. Tables are read
 * by setupStrings, not by open(), so they may be written after opening but must exist before
 * loading. Alerts are answered by a scripted driver, which has to be told of an alert before the
 * code that shows it runs.
 */
#include "foundation/strings.h"

#include "foundation/alerts.h"
#include "platform/ui/ScopedDriver.h"
#include "platform/ui/ScriptedDriver.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using plat::AlertButton;

// A bundle of its own per test, gStrings and the alert state reset, a strict driver.
class StringTables : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = qvtest::makeTempDir() / "QuorvaneUI.bundle";
        std::filesystem::create_directories(root_ / "Resources");
        // The bundle, gStrings, the second alert text and the silent flag are global, so a value
        // left by one test would change the next.
        qv::gBundle.reset();
        qv::gStrings = plat::Value();
        qv::setMsg2(std::nullopt);
        qv::setSilent(false);
        // The language is taken from these variables; without clearing them the locale of the
        // machine would decide which table is loaded.
        for (const char* v : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
            unsetenv(v);
        }
        driver_->setFailureHandler([](const std::string& what) { ADD_FAILURE() << what; });
    }
    void TearDown() override {
        // Catches the opposite of an unexpected alert: one that was announced but never shown.
        driver_->verifyDone();
        qv::gBundle.reset();
        qv::gStrings = plat::Value();
    }
    void table(const std::string& name, const std::string& xml) {
        qvtest::writeFile(root_ / "Resources" / (name + ".xml"), xml);
    }
    void open() { qv::setupCocoa(plat::Bundle::atPath(root_)); }

    std::filesystem::path root_;
    std::shared_ptr<plat::ScriptedDriver> driver_ = std::make_shared<plat::ScriptedDriver>();
    plat::ScopedDriver scope_{driver_};
};

const std::string kGerman = "<MyStrings><hello>Hallo</hello><yes>Ja</yes><no>Nein</no></MyStrings>";
const std::string kEnglish = "<MyStrings><hello>Hello</hello></MyStrings>";
const std::string kFrench = "<MyStrings><hello>Bonjour</hello></MyStrings>";

TEST_F(StringTables, LanguageChoosesTheTable) {
    table("MyStrings_D", kGerman);
    table("MyStrings_E", kEnglish);
    table("MyStrings_F", kFrench);
    open();
    // A number of -1 leaves the choice to LANG, where German gets the D table and the other
    // languages tried get E, even French with an F table present. 1 and 3 pick F and D although
    // LANG is English, and 7, which has no table here, ends at E although LANG is German.
    const struct {
        const char* lang;
        long number;
        const char* expected;
    } cases[] = {
        {"de_DE.UTF-8", -1, "Hallo"}, {"fr_FR.UTF-8", -1, "Hello"}, {"ja_JP", -1, "Hello"},
        {"C", -1, "Hello"},           {"en_US", 1, "Bonjour"},      {"en_US", 3, "Hallo"},
        {"de_DE", 7, "Hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.lang) + " " + std::to_string(c.number));
        setenv("LANG", c.lang, 1);
        // Emptied so that a text left from the case before cannot pass for a freshly loaded one.
        qv::gStrings = plat::Value();
        qv::setupStrings(c.number);
        EXPECT_EQ(qv::stringForKey("hello"), c.expected);
    }
}

TEST_F(StringTables, LanguageVariablesInOrder) {
    setenv("LANG", "fr_FR", 1);
    setenv("LC_MESSAGES", "de_AT", 1);
    EXPECT_EQ(qv::preferredLanguage(), "de");
    // A list counts by its first entry, "ja" here, and ranks above LC_MESSAGES. An empty LANGUAGE
    // counts as unset, so LC_ALL decides next, before LC_MESSAGES and LANG.
    setenv("LANGUAGE", "ja:en", 1);
    EXPECT_EQ(qv::preferredLanguage(), "ja");
    setenv("LANGUAGE", "", 1);
    setenv("LC_ALL", "x", 1);
    EXPECT_EQ(qv::preferredLanguage(), "x");
    unsetenv("LC_ALL");
    unsetenv("LC_MESSAGES");
    unsetenv("LANG");
    EXPECT_EQ(qv::preferredLanguage(), std::nullopt);
}

TEST_F(StringTables, CombinedTableSections) {
    open();
    // The "strings" form is grouped by language: the own section is tried, then en, then de, then
    // the root itself, whatever their order in the file. The "strings2" form is grouped by key and
    // does not fall back to German, so a key without the wanted language comes back as the key.
    const struct {
        const char* label;
        const char* lang;
        std::string xml;
        const char* expected;
    } cases[] = {
        {"own section", "fr_FR",
         "<strings><en><hello>Hello</hello></en><fr><hello>Salut</hello></fr></strings>", "Salut"},
        {"en fallback", "ja_JP",
         "<strings><de><hello>Hallo</hello></de><en><hello>Hello</hello></en></strings>", "Hello"},
        {"de fallback", "ja_JP", "<strings><de><hello>Hallo</hello></de></strings>", "Hallo"},
        {"root itself", "ja_JP", "<strings><hello>Root</hello></strings>", "Root"},
        {"strings2", "de_DE", "<strings2><hello><en>Hello</en><de>Hallo</de></hello></strings2>",
         "Hallo"},
        {"strings2 without the language", "en_US",
         "<strings2><hello><de>Hallo</de></hello></strings2>", "hello"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        setenv("LANG", c.lang, 1);
        table("MyStrings", c.xml);
        qv::gStrings = plat::Value();
        qv::setupStrings(-1);
        EXPECT_EQ(qv::stringForKey("hello"), c.expected);
    }
}

TEST_F(StringTables, LaterEntryWinsAndKeysShowThemselves) {
    table("MyStrings_E", "<t><a>first</a><!--x--><a>second</a><num>%d items</num></t>");
    open();
    qv::setupStrings(0);
    EXPECT_EQ(qv::stringForKey("a"), "second");
    EXPECT_EQ(qv::stringForKey("missing"), "missing");
    EXPECT_EQ(qv::stringForKey("PDF Export\xE2\x80\xA6"), "PDF Export\xE2\x80\xA6");
    EXPECT_EQ(qv::stringWithFormat(qv::stringForKey("num"), 3), "3 items");
    // A missing argument for %@ is written as (null) instead of being read from beyond the
    // arguments.
    EXPECT_EQ(qv::stringWithFormat("%@ and %@", "x"), "x and (null)");
}

TEST_F(StringTables, NoTableAtAllAlertsAndRunsOnKeys) {
    open();
    driver_->expectAlert(AlertButton::kFirst, "gStrings = NULL!");
    qv::setupStrings(-1);
    EXPECT_EQ(driver_->transcript().alerts().at(0).message, "\tQuorvane: gStrings = NULL!");
    EXPECT_EQ(qv::stringForKey("noDocOpen"), "noDocOpen");
}

TEST_F(StringTables, DamagedTableShowsTheParserErrorAndTriesTheNext) {
    // The unclosed element makes the parser fail, which costs one alert; loading then goes on to
    // the combined table. The alert carries no key, since its text is the parser's and not a table
    // entry.
    table("MyStrings_E", "<t><a>unclosed</t>");
    table("MyStrings", "<strings><en><a>combined</a></en></strings>");
    open();
    driver_->expectAlert(AlertButton::kFirst);
    qv::setupStrings(0);
    EXPECT_EQ(qv::stringForKey("a"), "combined");
    EXPECT_FALSE(driver_->transcript().alerts().at(0).key.has_value());
}

TEST_F(StringTables, ShippedTablesHoldEveryKeyInBothLanguages) {
    const auto resources = std::filesystem::path(QV_SOURCE_DIR) / "resources";
    auto bundle = qvtest::makeTempDir() / "Shipped.bundle";
    std::filesystem::create_directories(bundle);
    // The link makes the source tree's resources appear as the bundle's Resources folder, so the
    // real tables are tested and not copies.
    std::filesystem::create_directory_symlink(resources, bundle / "Resources");
    qv::setupCocoa(plat::Bundle::atPath(bundle));
    setenv("LANG", "de_DE.UTF-8", 1);
    qv::setupStrings(-1);
    const plat::Value german = qv::gStrings;
    setenv("LANG", "en_US.UTF-8", 1);
    qv::gStrings = plat::Value();
    qv::setupStrings(-1);
    const plat::Value english = qv::gStrings;
    // Guards the comparison below: two empty tables would also have equal keys.
    ASSERT_GT(english.size(), 50u);
    EXPECT_EQ(german.keys(), english.keys());
    EXPECT_EQ(german.get("yes"), plat::Value("Ja"));
    EXPECT_EQ(qv::stringForKey("yes"), "Yes");
    EXPECT_TRUE(qv::imageWithPath(qv::pathForResource("Tsvr", "png")));
}

class Alerts : public StringTables {};

TEST_F(Alerts, DescriptionIsShownVerbatim) {
    driver_->expectAlert(AlertButton::kFirst);
    // The text holds format marks but comes without arguments, so it must not be used as a format
    // itself.
    qv::msgBox(std::runtime_error("disk 100%d full %@ %s"));
    const auto alert = driver_->transcript().alerts().at(0);
    EXPECT_EQ(alert.message, "disk 100%d full %@ %s");
    EXPECT_EQ(alert.windowTitle, "Quorvane");
    EXPECT_EQ(alert.shownButtons(), std::vector<std::string>{"OK"});
    EXPECT_EQ(driver_->transcript().beepCount(), 1u);
}

TEST_F(Alerts, SecondTextTravelsWithExactlyTheNextAlert) {
    table("MyStrings_E", "<t><yes>Yes</yes><no>No</no><ask>Replace %@?</ask>"
                         "<why>%d files</why></t>");
    open();
    qv::setupStrings(0);
    // The second text goes through the table and the formatter too, giving "3 files". The first
    // alert uses it up, so the second alert has none.
    qv::setMsg2("why", 3);
    driver_->expectAlert(AlertButton::kFirst, "ask").expectAlert(AlertButton::kSecond, "ask");
    EXPECT_TRUE(qv::msgBoxYesNo("ask", "a.pdf"));
    EXPECT_FALSE(qv::msgBoxYesNo("ask", "b.pdf"));
    const auto alerts = driver_->transcript().alerts();
    EXPECT_EQ(alerts[0].message, "Replace a.pdf?");
    EXPECT_EQ(alerts[0].informativeText, "3 files");
    EXPECT_EQ(alerts[0].buttons, (std::vector<std::string>{"Yes", "No"}));
    EXPECT_EQ(alerts[0].key, "ask");
    EXPECT_EQ(alerts[1].informativeText, "");
}

TEST_F(Alerts, SilentModeAnswersOneAndShowsNothing) {
    qv::setMsg2(std::string("later"));
    // setSilent returns the previous state, so false here and true below. A silent alert answers
    // as if the first button were pressed, and leaves the second text waiting for the next alert
    // that is shown.
    EXPECT_FALSE(qv::setSilent(true));
    EXPECT_TRUE(qv::msgBoxYesNo("question"));
    EXPECT_EQ(qv::runAlertPanel(std::string("m"), {}, {}, std::string("b"), std::string("c")), 1);
    EXPECT_TRUE(qv::setSilent(false));
    EXPECT_TRUE(driver_->transcript().entries().empty());
    driver_->expectAlert(AlertButton::kFirst);
    qv::msgBox("next");
    EXPECT_EQ(driver_->transcript().alerts().at(0).informativeText, "later");
}

TEST_F(Alerts, NilFormatShowsNothingAndKeepsTheSecondText) {
    qv::setMsg2(std::string("kept"));
    qv::msgBox(std::optional<std::string>());
    EXPECT_TRUE(driver_->transcript().entries().empty());
    driver_->expectAlert(AlertButton::kFirst);
    qv::msgBox("invalidDataErr");
    const auto alert = driver_->transcript().alerts().at(0);
    EXPECT_EQ(alert.message, "invalidDataErr");
    EXPECT_EQ(alert.informativeText, "kept");
}

TEST_F(Alerts, ButtonsMapToResults) {
    // The driver presses buttons by position, while the results go by role: yes is 1, no is 0 and
    // cancel is -1.
    const struct {
        const char* label;
        AlertButton press;
        int expected;
    } cases[] = {
        {"yes", AlertButton::kFirst, 1},
        {"no", AlertButton::kSecond, 0},
        {"cancel", AlertButton::kThird, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        driver_->expectAlert(c.press);
        EXPECT_EQ(qv::msgBoxYesNoCancel("q"), c.expected);
    }
    driver_->expectAlert(AlertButton::kSecond);
    EXPECT_EQ(qv::msgBoxYesNoIgnore("q"), 0);
    driver_->expectAlert(AlertButton::kSecond);
    EXPECT_FALSE(qv::msgBoxOkCancel("q"));
    // Without a table, buttons show their keys.
    EXPECT_EQ(driver_->transcript().alerts().back().buttons,
              (std::vector<std::string>{"ok", "cancel"}));
    // No alternate button: the other button is the second shown and answers -1.
    driver_->expectAlert(AlertButton::kSecond);
    EXPECT_EQ(qv::runAlertPanel(std::string("m"), {}, std::string("a"), {}, std::string("c")), -1);
}

TEST_F(Alerts, IconComesFromTheBundle) {
    open();
    driver_->expectAlert(AlertButton::kFirst).expectAlert(AlertButton::kFirst);
    // No icon file exists yet, so the first alert has no icon path. The second one finds the file
    // written in between, so its absence must not be remembered.
    qv::msgBox("x");
    EXPECT_FALSE(driver_->transcript().alerts().at(0).iconPath);
    qvtest::writeFile(root_ / "Resources" / "Tsvr.png", std::string("\x89PNG\r\n\x1a\n----", 12));
    qv::msgBox("x");
    EXPECT_EQ(driver_->transcript().alerts().at(1).iconPath,
              (root_ / "Resources" / "Tsvr.png").string());
}

} // namespace

namespace {

// Keys that are no XML names (blanks, "%@") are "entry" elements with the key as an attribute,
// in the per-language tables and in the combined one.
TEST_F(StringTables, EntriesWithKeysThatAreNoXmlNames) {
    table("MyStrings_E", R"(<MyStrings><ok>OK</ok>
        <entry key="Error loading nib: %@">Cannot load "%@".</entry></MyStrings>)");
    table("MyStrings", R"(<strings2><entry key="a b"><en>spaced</en></entry></strings2>)");
    open();
    qv::setupStrings(0);
    EXPECT_EQ(qv::stringForKey("Error loading nib: %@"), "Cannot load \"%@\".");
    EXPECT_EQ(qv::stringForKey("ok"), "OK");
    // Loaded while the first table is still in gStrings, without emptying it. No language variable
    // is set, and the en text is taken.
    qv::setupStrings2("MyStrings");
    EXPECT_EQ(qv::stringForKey("a b"), "spaced");
}

} // namespace
