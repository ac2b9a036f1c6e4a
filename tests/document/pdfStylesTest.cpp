/*
 * Checks how PDF export presets and print styles are found by name, listed in sorted order,
 * offered in a pop-up button and copied into export preferences. Each test of the fixture starts
 * from a reset host, five presets loaded from a temporary JSON file and a string table holding one
 * translation. The lookups, name lists and pop-up fillers all read this shared host state, so
 * tests change it directly or switch on a host fault and then call the functions again. Teardown
 * has to undo both the strings and the presets, because they live outside the fixture.
 */
#include "document/pdfStyles.h"
#include "foundation/strings.h"
#include "host/Application.h"
#include "host/IDataBase.h"
#include "host/IPDFExportPrefs.h"
#include "host/PDFExportStyle.h"
#include "host/testing/hostState.h"
#include "platform/core/Value.h"
#include "platform/ui/PopUpButton.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using host::UIDRef;
namespace fs = std::filesystem;
namespace ht = host::testing;
using Names = std::vector<std::string>;

// Presets in this list order: two that differ only in case, bracketed ones, one exporting spreads.
constexpr const char* kPresets = R"({"format": "qvhost-pdf-presets", "version": 1, "presets": [
  {"name": "proof"}, {"name": "[x]"}, {"name": "Proof", "exportSpreads": 1},
  {"name": "[X]"}, {"name": "alpha", "extras": {"q": 7}}]})";

std::string nameOf(const UIDRef& ref) {
    const auto* style = ref.GetDataBase() == nullptr
                            ? nullptr
                            : ref.GetDataBase()->instantiate<host::PDFExportStyle>(ref.GetUID());
    return style == nullptr ? "<none>" : style->GetName().utf8();
}

// Reads the titles back by index, so comparing the result checks the item order as well as the
// names.
Names titles(const plat::PopUpButton& popup) {
    Names out;
    for (long i = 0; i < popup.numberOfItems(); ++i) {
        out.push_back(popup.itemTitleAtIndex(i));
    }
    return out;
}

class PDFStylesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ht::resetHost();
        const fs::path file = qvtest::makeTempDir("pdfStyles") / "presets.json";
        // The unnamed stream is destroyed at the end of the statement, which flushes and closes
        // the file before the host loads it.
        std::ofstream(file) << kPresets;
        std::string error;
        ASSERT_EQ(host::GetApplication().loadPDFPresets(file, error), host::kSuccess) << error;
        // This is the translation that the print style tests expect to see in place of the raw
        // key.
        qv::gStrings = plat::Value::dictionary({{"kPrSt_DefaultName", plat::Value("[Default]")}});
    }
    void TearDown() override {
        qv::gStrings = plat::Value();
        ht::resetHost();
        // The other suites of this program start without presets.
        const fs::path file = qvtest::makeTempDir("pdfStyles") / "none.json";
        std::ofstream(file) << R"({"format": "qvhost-pdf-presets", "version": 1, "presets": []})";
        std::string error;
        host::GetApplication().loadPDFPresets(file, error);
    }
};

// The presets "proof" and "Proof" are both loaded, so a lookup that ignored case would return the
// same one for both names and fail one of the first two rows.
TEST_F(PDFStylesTest, GetPDFStyleMatchesLetterForLetter) {
    const struct {
        const char* label;
        qv::Text name;
        std::string expected;
    } cases[] = {
        {"lower case finds only the lower-case preset", "proof", "proof"},
        {"capitalised finds the other", "Proof", "Proof"},
        {"bracketed", "[X]", "[X]"},
        {"no trimming", " proof", "<none>"},
        {"upper case matches neither", "PROOF", "<none>"},
        {"the empty name", "", "<none>"},
        {"nil", std::nullopt, "<none>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(nameOf(qv::getPDFStyle(c.name)), c.expected);
    }
}

// With case ignored, "[x]" ties with "[X]" and "proof" with "Proof", so list positions 1 before 3
// and 0 before 2 decide. The bracketed names come first, which fits comparing in lower case: '['
// is 0x5B, below 'a' at 0x61 but above 'Z' at 0x5A.
TEST_F(PDFStylesTest, NamesSortedCaseInsensitivelyTiesInListOrder) {
    EXPECT_EQ(qv::pdfStyles(), (Names{"[x]", "[X]", "alpha", "proof", "Proof"}));
    // One bracketed name excluded: the one differing only in case stays.
    EXPECT_EQ(qv::pdfStyles({"[x]"}), (Names{"[X]", "alpha", "proof", "Proof"}));
    EXPECT_EQ(qv::pdfStyles({"[X]"}), (Names{"[x]", "alpha", "proof", "Proof"}));
    // An excluded name that matches no preset is simply ignored.
    EXPECT_EQ(qv::pdfStyles({"Proof", "nothing"}), (Names{"[x]", "[X]", "alpha", "proof"}));
}

TEST_F(PDFStylesTest, NoPresetList) {
    ht::faults().noPresetList = true;
    EXPECT_EQ(qv::getPDFStyle("proof"), UIDRef::gNull);
    EXPECT_TRUE(qv::pdfStyles().empty());
    EXPECT_FALSE(qv::pdfStyleIsSpreads(qv::Text("Proof")));
    auto popup = std::make_shared<plat::PopUpButton>();
    qv::setupPDFStyles(popup.get(), qv::Text("Proof"), true);
    // Nothing is added even though bracketed names are wanted, and -1 is the index of a button
    // with no selection.
    EXPECT_EQ(popup->numberOfItems(), 0);
    EXPECT_EQ(popup->indexOfSelectedItem(), -1);
}

// New items go after the existing ones and the selection is made by exact title. In the second row
// "existing" is 0 and "[x]" is 1, so selecting "[X]" gives 2.
TEST_F(PDFStylesTest, PopUpWithAndWithoutBracketedNames) {
    const struct {
        const char* label;
        bool showBracketed;
        qv::Text selected;
        Names expected;
        long selectedIndex;
    } cases[] = {
        {"bracketed left out, unknown selection keeps item 0",
         false,
         "[x]",
         {"existing", "alpha", "proof", "Proof"},
         0},
        {"bracketed shown and selected",
         true,
         "[X]",
         {"existing", "[x]", "[X]", "alpha", "proof", "Proof"},
         2},
        {"exact title only", false, "PROOF", {"existing", "alpha", "proof", "Proof"}, 0},
        {"nil selection", false, std::nullopt, {"existing", "alpha", "proof", "Proof"}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto popup = std::make_shared<plat::PopUpButton>();
        popup->addItemWithTitle("existing"); // not cleared first
        // Gives the rows with no matching title a known selection that must survive the call.
        popup->selectItemAtIndex(0);
        qv::setupPDFStyles(popup.get(), c.selected, c.showBracketed);
        EXPECT_EQ(titles(*popup), c.expected);
        EXPECT_EQ(popup->indexOfSelectedItem(), c.selectedIndex);
    }
    qv::setupPDFStyles(nullptr, std::nullopt, true); // nothing to fill
}

// The two ways to ask about spreads differ on failure: an unknown name answers false, while a
// reference that leads to no preset answers true. A name lookup that fails must therefore not be
// passed on as a null reference.
TEST_F(PDFStylesTest, SpreadsAndExportPrefs) {
    EXPECT_TRUE(qv::pdfStyleIsSpreads(qv::Text("Proof")));
    EXPECT_FALSE(qv::pdfStyleIsSpreads(qv::Text("proof")));
    EXPECT_FALSE(qv::pdfStyleIsSpreads(qv::Text("missing")));
    // A reference without a database, or to no preset, counts as spreads.
    EXPECT_TRUE(qv::pdfStyleIsSpreads(UIDRef::gNull));
    host::IDataBase* appDB = host::GetApplication().appDataBase();
    EXPECT_TRUE(qv::pdfStyleIsSpreads(UIDRef(appDB, 999999)));

    // The extra named "current" marks these settings, so the checks below can tell whether the
    // preferences were filled from the preset or from the application's current ones.
    host::IPDFExportPrefs current;
    current.SetPageLabels(0);
    current.SetExtra("current", 1);
    host::GetApplication().pdfExportSettings().SetCurrentPrefs(current);

    host::IPDFExportPrefs prefs;
    qv::setupPDFExportPrefs(&prefs, qv::getPDFStyle("alpha"));
    EXPECT_EQ(prefs.GetExtra("q"), 7);
    EXPECT_EQ(prefs.GetExtra("current"), std::nullopt);
    // A null reference selects the current settings. Full equality also requires that the "q" left
    // by "alpha" is gone, so the preferences are replaced and not merged.
    qv::setupPDFExportPrefs(&prefs, UIDRef::gNull);
    EXPECT_EQ(prefs, current);
    qv::setupPDFExportPrefs(nullptr, UIDRef::gNull);
}

// The expectations fit sorting the raw keys first and treating the default afterwards. {B, key, A}
// sorts to A, B, key; the key is then dropped and "[Default]" goes in front. In {key, z} the key
// already sorts first and is left as it is.
TEST_F(PDFStylesTest, PrintStylesShowTheDefaultFirstTranslated) {
    // A reference into the workspace preferences, so assigning a row's list below changes what
    // printStyles reads.
    auto& names = host::GetApplication().workspacePrefs()->printStyles;
    const struct {
        const char* label;
        std::vector<std::u16string> list;
        Names exclusions;
        Names expected;
    } cases[] = {
        {"default in the middle", {u"B", u"kPrSt_DefaultName", u"A"}, {}, {"[Default]", "A", "B"}},
        {"no default: inserted all the same", {u"B", u"A"}, {}, {"[Default]", "A", "B"}},
        {"sorted first: stays untranslated",
         {u"kPrSt_DefaultName", u"z"},
         {},
         {"kPrSt_DefaultName", "z"}},
        {"exclusions", {u"B", u"A", u"kPrSt_DefaultName"}, {"B"}, {"[Default]", "A"}},
        {"two defaults in the middle both go",
         {u"kPrSt_DefaultName", u"A", u"kPrSt_DefaultName"},
         {},
         {"[Default]", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        names = c.list;
        EXPECT_EQ(qv::printStyles(c.exclusions), c.expected);
    }
}

TEST_F(PDFStylesTest, GetPrintStyleByNameAndByItsShownName) {
    host::GetApplication().workspacePrefs()->printStyles = {u"B", u"kPrSt_DefaultName", u"A"};
    const host::PrintStyleList* list = host::GetApplication().printStyleList();
    ASSERT_NE(list, nullptr);
    // Indexes follow the unsorted list assigned above: 0 is "B" and 1 is the default.
    const UIDRef b = list->GetNthStyleRef(0);
    const UIDRef def = list->GetNthStyleRef(1);
    ASSERT_TRUE(b.ExistsInDB());
    ASSERT_TRUE(def.ExistsInDB());
    EXPECT_NE(b, def);

    EXPECT_EQ(qv::getPrintStyle("B"), b);
    EXPECT_EQ(qv::getPrintStyle("[Default]"), def);
    EXPECT_EQ(qv::getPrintStyle("kPrSt_DefaultName"), def);
    EXPECT_EQ(qv::getPrintStyle("b"), UIDRef::gNull);
    EXPECT_EQ(qv::getPrintStyle(std::nullopt), UIDRef::gNull);
    // The same objects while the names stay.
    EXPECT_EQ(qv::getPrintStyle("B"), b);

    ht::faults().noPrintStyleList = true;
    EXPECT_EQ(qv::getPrintStyle("B"), UIDRef::gNull);
    // The first fault is cleared before the second is set, so each cause is shown to give a null
    // reference by itself.
    ht::faults().noPrintStyleList = false;
    ht::faults().noWorkspacePrefs = true;
    EXPECT_EQ(qv::getPrintStyle("B"), UIDRef::gNull);
}

// With bracketed names hidden, neither "[Hidden]" nor an inserted "[Default]" appears. Sorting
// turns B, A into A, B, which puts the selected "B" at index 1.
TEST_F(PDFStylesTest, PrintStylePopUp) {
    host::GetApplication().workspacePrefs()->printStyles = {u"[Hidden]", u"B", u"A"};
    auto popup = std::make_shared<plat::PopUpButton>();
    qv::setupPrintStyles(popup.get(), "B", false);
    EXPECT_EQ(titles(*popup), (Names{"A", "B"}));
    EXPECT_EQ(popup->indexOfSelectedItem(), 1);
}

} // namespace
