/*
 * Checks the list of PDF export presets that is read from JSON. The shipped file is loaded from
 * the source tree, and other input is parsed from strings, so reading, defaults, lookup and
 * refusals can each be tried in isolation. A preset is found by name as an index and then fetched
 * by that index, with -1 and a null pointer for a miss. A failed read gives an error code and a
 * message and leaves the list as it was.
 */
#include "host/PDFExportPresets.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using namespace host;

// Puts a correct format and version around the given entries, so that a failure comes from the
// entries themselves. Several entries are passed as one string with commas between them.
std::string file(const std::string& presets) {
    return R"({"format":"qvhost-pdf-presets","version":1,"presets":[)" + presets + "]}";
}

TEST(PDFExportPresets, TheShippedPresetsLoad) {
    PDFExportPresets presets;
    std::string error;
    ASSERT_EQ(presets.load(QV_SOURCE_DIR "/resources/host/pdfExportPresets.json", error), kSuccess)
        << error;
    for (const char* name : {"[Standard]", "[Print]", "[Screen]", "[Proof]"}) {
        SCOPED_TRACE(name);
        // A missing name would give -1, so any index from 0 counts as found.
        EXPECT_GE(presets.FindByName(name), 0);
    }
    const auto* proof = presets.GetNth(presets.FindByName("[Proof]"));
    // Also catches a missing name: the lookup's -1 makes GetNth() return null, and the test stops
    // here before using it.
    ASSERT_NE(proof, nullptr);
    EXPECT_EQ(proof->prefs.GetIncludeNonPrinting(), 1);
    EXPECT_EQ(proof->prefs.GetLayers(), IPDFExportPrefs::Layers::kAll);
    const auto* spreads = presets.GetNth(presets.FindByName("[Print Spreads]"));
    ASSERT_NE(spreads, nullptr);
    EXPECT_EQ(spreads->prefs.GetExportSpreads(), 1);
}

TEST(PDFExportPresets, ReadsFieldsDefaultsAndExtrasInFileOrder) {
    PDFExportPresets presets;
    std::string error;
    ASSERT_EQ(presets.parse(file(R"({"name":"B","exportSpreads":1,"includeNonPrinting":1,
        "layers":"visible","pageLabels":0,"extras":{"value":7,"extra":-1}},
        {"name":"a"},{"name":"A"},{"name":"A"})"),
                            error),
              kSuccess)
        << error;
    ASSERT_EQ(presets.GetCount(), 4);
    const IPDFExportPrefs& b = presets.GetNth(0)->prefs;
    EXPECT_EQ(b.GetExportSpreads(), 1);
    EXPECT_EQ(b.GetIncludeNonPrinting(), 1);
    EXPECT_EQ(b.GetLayers(), IPDFExportPrefs::Layers::kVisible);
    EXPECT_EQ(b.GetPageLabels(), 0);
    EXPECT_EQ(b.GetExtra("value"), 7);
    EXPECT_EQ(b.GetExtra("extra"), -1);
    // An absent extra gives no value at all, which keeps it apart from one that is set to 0.
    EXPECT_EQ(b.GetExtra("none"), std::nullopt);
    // An entry with only a name gets the default for every compared setting.
    EXPECT_EQ(presets.GetNth(1)->prefs, IPDFExportPrefs());
    // Exact, case-sensitive names; the first of equal names.
    EXPECT_EQ(presets.FindByName("A"), 2);
    // "a" and "A" are different names at 1 and 2. The second "A" at 3 stays in the list and can be
    // reached by index only.
    EXPECT_EQ(presets.FindByName("a"), 1);
    EXPECT_EQ(presets.FindByName("b"), -1);
    // Four presets have indexes 0 to 3, so 4 is the first one past the end.
    EXPECT_EQ(presets.GetNth(4), nullptr);
    EXPECT_EQ(presets.GetNth(-1), nullptr);

    IPDFExportPrefs copy;
    copy.CopyPrefs(b);
    EXPECT_EQ(copy, b);
}

TEST(PDFExportPresets, BadFilesAreRefusedAndKeepTheList) {
    struct Row {
        const char* label;
        std::string text;
        // Only a part of the message is given and searched for, so the rest of its wording can
        // change without breaking the row.
        const char* message;
    };
    const Row rows[] = {
        {"not JSON", "{", "not valid JSON"},
        {"wrong format", R"({"format":"x","version":1,"presets":[]})", "format"},
        {"wrong version", R"({"format":"qvhost-pdf-presets","version":2,"presets":[]})", "version"},
        {"no list", R"({"format":"qvhost-pdf-presets","version":1})", "not a list"},
        {"no name", file(R"({"exportSpreads":1})"), "presets[0] has no name"},
        {"empty name", file(R"({"name":""})"), "has no name"},
        {"unknown key", file(R"({"name":"x","spreads":1})"), "unknown key \"spreads\""},
        {"flag not 0 or 1", file(R"({"name":"x","pageLabels":2})"), "not 0 or 1"},
        {"flag as text", file(R"({"name":"x","pageLabels":"1"})"), "not 0 or 1"},
        {"bad layers", file(R"({"name":"x","layers":"some"})"), "\"layers\""},
        {"extra not integer", file(R"({"name":"x","extras":{"q":1.5}})"), "not an integer"},
        {"too deep", std::string(50, '[') + std::string(50, ']'), "nests deeper"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        PDFExportPresets presets;
        // Added before the bad input is parsed: the count must still be 1 afterwards, which a
        // parse that cleared the list first would fail.
        presets.add({"kept", {}});
        std::string error;
        EXPECT_EQ(presets.parse(row.text, error), kBadFileFormat);
        EXPECT_NE(error.find(row.message), std::string::npos) << error;
        EXPECT_EQ(presets.GetCount(), 1);
    }
}

// load() reports a missing file with a code of its own, different from the one for content that
// can't be used.
TEST(PDFExportPresets, MissingFileIsNotFound) {
    PDFExportPresets presets;
    std::string error;
    EXPECT_EQ(presets.load(qvtest::makeTempDir("presets") / "none.json", error), kFileNotFound);
}

} // namespace
