// qvtool items and item-edit, run as a developer runs them.

#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <vector>

namespace {

using tooltest::qvtool;
using tooltest::ToolRun;

namespace fs = std::filesystem;

// The shipped letter example. It is passed as an input and the edited copy goes to a temporary
// folder, so the source tree stays unchanged.
const std::string kLetter = std::string(QV_SOURCE_DIR) + "/examples/letter/letter.qvdoc";

// Two threaded text frames (the second with two columns) and a graphic frame; saved.
std::string writeDocument(const fs::path& dir) {
    // The host is reset before the build and again after the save, so the in-process document does
    // not carry over into the test that reads the saved file.
    host::testing::resetHost();
    host::testing::DocBuilder builder(false);
    // Rectangles are left, top, right, bottom in points. The first frame is therefore 72 by 144
    // points, which the --mm listing has to show as 25.4 and 50.8.
    builder.pages(1)
        .textFrame({0, 0, 72, 144}, u"one\rtwo\r")
        .label("Quorvane", u"<Quorvane><frameNum>2</frameNum></Quorvane>")
        .textFrame({100, 0, 300, 100})
        .columns(2)
        .thread()
        .graphicFrame({0, 200, 50, 250});
    const std::string path = (dir / "doc.qvdoc").string();
    // EXPECT rather than ASSERT, because ASSERT needs a function returning void. A failed save is
    // recorded and the path is still returned, so the caller then fails on the tool run.
    EXPECT_EQ(host::writeDocumentFile(*builder.db(), path), host::kSuccess);
    host::testing::resetHost();
    return path;
}

// Finds an item by UID and returns a pointer into `out`, so that JSON must outlive the result. A
// null return means the UID is gone, which the delete and cut-paste rows expect. "items" must
// exist, since the const operator[] of the JSON library cannot insert a missing key.
const nlohmann::json* itemWithUID(const nlohmann::json& out, unsigned uid) {
    for (const auto& item : out["items"]) {
        if (item["uid"] == uid) {
            return &item;
        }
    }
    return nullptr;
}

TEST(ItemsVerb, PrintsEveryItemWithItsAnswers) {
    const auto dir = qvtest::makeTempDir();
    const std::string doc = writeDocument(dir);
    // The fixture is measured in points and listed in millimetres: 72 points are one inch, 25.4
    // mm, and 144 points are 50.8 mm. The tolerance of 1e-9 leaves room for floating-point
    // conversion and not for rounding to printed digits.
    const ToolRun r = qvtool({"items", doc, "--mm"});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["units"], "mm");
    // ASSERT, because the checks below index items 0 to 2. The items are expected in the order the
    // builder added them.
    ASSERT_EQ(out["items"].size(), 3u);
    const auto& first = out["items"][0];
    EXPECT_EQ(first["isTextFrame"], true);
    EXPECT_NEAR(first["bounds"][2].get<double>(), 25.4, 1e-9);
    EXPECT_NEAR(first["bounds"][3].get<double>(), 50.8, 1e-9);
    // The two threaded frames form one story, so the first frame lists both, in thread order, and
    // the second entry is the UID of the next item in the listing.
    EXPECT_EQ(first["storyFrames"].size(), 2u);
    EXPECT_EQ(first["storyFrames"][1], out["items"][1]["uid"]);
    EXPECT_EQ(out["items"][1]["columns"], 2);
    EXPECT_EQ(first["labels"]["Quorvane"], "<Quorvane><frameNum>2</frameNum></Quorvane>");
    EXPECT_EQ(first["layerName"], "Layer 1");
    const auto& graphic = out["items"][2];
    EXPECT_EQ(graphic["isGraphicFrame"], true);
    // A frame without text or content answers with zeros for the story and the child and with JSON
    // null for the path. The keys are still present.
    EXPECT_EQ(graphic["story"], 0);
    EXPECT_EQ(graphic["child"], 0);
    EXPECT_EQ(graphic["path"], nullptr);
}

TEST(ItemsVerb, BadArgumentsAndFilesAreErrors) {
    const auto dir = qvtest::makeTempDir();
    const std::string doc = writeDocument(dir);
    // An object cut off after its first key, so the file exists and can be read but is not
    // complete JSON.
    qvtest::writeFile(dir / "bad.qvdoc", "{\"format\":");
    struct Row {
        const char* label;
        std::vector<std::string> args;
    };
    // The item-edit rows share one output name, o.qvdoc, which is checked after every row. A row
    // that wrote it would fail at once under its own label.
    const Row rows[] = {
        {"no document", {"items"}},
        {"unknown option", {"items", doc, "--inch"}},
        {"not a document", {"items", (dir / "bad.qvdoc").string()}},
        {"missing file", {"items", (dir / "none.qvdoc").string()}},
        {"item-edit without operation", {"item-edit", doc, (dir / "o.qvdoc").string()}},
        {"unknown operation", {"item-edit", doc, (dir / "o.qvdoc").string(), "paint", "1"}},
        {"bad UID", {"item-edit", doc, (dir / "o.qvdoc").string(), "delete", "x"}},
        {"bad number", {"item-edit", doc, (dir / "o.qvdoc").string(), "move", "5", "a", "1"}},
        {"too few bounds", {"item-edit", doc, (dir / "o.qvdoc").string(), "bounds", "5", "1"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const ToolRun r = qvtool(row.args);
        EXPECT_EQ(r.status, 1);
        // A refusal must say something on standard error. The wording is left open, so messages
        // can change without touching this test.
        EXPECT_FALSE(r.err.empty());
        EXPECT_FALSE(fs::exists(dir / "o.qvdoc"));
    }
}

TEST(ItemEditVerb, EachOperationChangesTheCopyOnly) {
    const auto dir = qvtest::makeTempDir();
    const std::string doc = writeDocument(dir);
    // The bytes of the input before any edit. The loop compares against them after each row, which
    // shows that the operations write to the copy.
    const std::string before = qvtest::readFile(doc);
    const ToolRun listed = qvtool({"items", doc});
    ASSERT_EQ(listed.status, 0) << listed.err;
    const nlohmann::json items = nlohmann::json::parse(listed.out)["items"];
    // The UIDs come from a listing of the saved file instead of being written into the rows, so
    // the test does not depend on how the builder numbers its objects.
    const auto textUID = items[0]["uid"].get<unsigned>();
    const auto graphicUID = items[2]["uid"].get<unsigned>();
    const std::string text = std::to_string(textUID);
    const std::string graphic = std::to_string(graphicUID);
    // The rectangle operation takes a spread layer where the others take an item. The layer of the
    // graphic frame is used, so the new rectangle lands on a layer known to exist.
    const std::string layer = std::to_string(items[2]["spreadLayer"].get<unsigned>());
    const std::string out = (dir / "out.qvdoc").string();

    // One operation and its outcome. `args` follows the input and output paths on the command
    // line. `result` is the code the operation reports in its JSON, which is separate from the
    // exit status. `made` is the number of new items reported, and `check`, when set, inspects a
    // fresh listing of the copy.
    struct Row {
        const char* label;
        std::vector<std::string> args;
        int result;
        std::size_t made;
        std::function<void(const nlohmann::json&)> check;
    };
    // An operation that declines still exits with 0 and puts its code in the JSON: grouping a
    // single item gives 1, and fitting content in an empty frame gives 4. The lambdas capture the
    // UIDs by reference, which works because they run while this test's locals are alive.
    const Row rows[] = {
        {"bounds in mm",
         {"bounds", graphic, "0", "0", "25.4", "25.4", "--mm"},
         0,
         0,
         [&](const nlohmann::json& after) {
             // The edit is given in millimetres but the listing is asked for without --mm, so 25.4
             // mm must come back as 72 points.
             EXPECT_NEAR((*itemWithUID(after, graphicUID))["bounds"][2].get<double>(), 72, 1e-9);
         }},
        {"move-to",
         {"move-to", graphic, "100", "300"},
         0,
         0,
         [&](const nlohmann::json& after) {
             EXPECT_EQ((*itemWithUID(after, graphicUID))["bounds"][0], 100);
         }},
        {"stroke-width",
         {"stroke-width", graphic, "0"},
         0,
         0,
         [&](const nlohmann::json& after) {
             // A stroke of width 0 is expected to read back with the stroke colour "None", not
             // just as a zero width.
             EXPECT_EQ((*itemWithUID(after, graphicUID))["strokeColorName"], "None");
         }},
        {"printing",
         {"printing", graphic, "0"},
         0,
         0,
         [&](const nlohmann::json& after) {
             EXPECT_EQ((*itemWithUID(after, graphicUID))["printing"], false);
         }},
        {"fill",
         {"fill", graphic, "Black"},
         0,
         0,
         [&](const nlohmann::json& after) {
             EXPECT_EQ((*itemWithUID(after, graphicUID))["fillColorName"], "Black");
         }},
        {"delete",
         {"delete", graphic},
         0,
         0,
         [&](const nlohmann::json& after) { EXPECT_EQ(itemWithUID(after, graphicUID), nullptr); }},
        {"group of one", {"group", graphic}, 1, 0, nullptr},
        {"group", {"group", text, graphic}, 0, 1, nullptr},
        {"fit an empty frame", {"fit", graphic, "content"}, 4, 0, nullptr},
        {"rectangle",
         {"rectangle", layer, "10", "10", "20", "20"},
         0,
         1,
         [&](const nlohmann::json& after) { EXPECT_EQ(after["items"].size(), 4u); }},
        {"columns",
         {"columns", text, "3"},
         0,
         0,
         [&](const nlohmann::json& after) {
             EXPECT_EQ((*itemWithUID(after, textUID))["columns"], 3);
         }},
        {"inset",
         {"inset", text, "4"},
         0,
         0,
         [&](const nlohmann::json& after) {
             // The listed value is twice the inset given: 4 goes in and 8 comes back.
             EXPECT_EQ((*itemWithUID(after, textUID))["textInsetForFrame"], 8);
         }},
        {"object style missing", {"object-style", graphic, "Nope"}, 1, 0, nullptr},
        {"cut-paste",
         {"cut-paste", graphic},
         0,
         1,
         [&](const nlohmann::json& after) {
             // The pasted item gets a new UID: the old one is gone, the total is still 3 and one
             // item is reported as made.
             EXPECT_EQ(itemWithUID(after, graphicUID), nullptr);
             EXPECT_EQ(after["items"].size(), 3u);
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        // Each row starts again from the untouched input and replaces the same output file. Rows
        // therefore do not build on each other, and the graphic frame is still there after the
        // delete row.
        std::vector<std::string> args = {"item-edit", doc, out};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const ToolRun r = qvtool(args);
        // ASSERT leaves the whole test, because the output of a failed run may not be JSON and
        // parsing it would throw.
        ASSERT_EQ(r.status, 0) << r.err;
        const nlohmann::json result = nlohmann::json::parse(r.out);
        EXPECT_EQ(result["result"], row.result);
        EXPECT_EQ(result["made"].size(), row.made);
        // A null `check` makes an empty std::function, which tests false. Those rows are judged by
        // the result code and the number of made items alone.
        if (row.check) {
            const ToolRun after = qvtool({"items", out});
            ASSERT_EQ(after.status, 0) << after.err;
            row.check(nlohmann::json::parse(after.out));
        }
        EXPECT_EQ(qvtest::readFile(doc), before);
    }
}

TEST(ItemEditVerb, MovedAddressOfTheLetterExportsThere) {
    const auto dir = qvtest::makeTempDir();
    const std::string out = (dir / "moved.qvdoc").string();
    // 29 is the UID of the address frame inside the example, so it has to follow if that document
    // is rebuilt with other UIDs. The bounds are left 10, top 20, right 110 and bottom 60 mm.
    const ToolRun r =
        qvtool({"item-edit", kLetter, out, "bounds", "29", "10", "20", "110", "60", "--mm"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(nlohmann::json::parse(r.out)["result"], 0);
    const std::string pdf = (dir / "moved.pdf").string();
    // The export is done by the quorvane program in a process of its own, so the moved frame has
    // to survive being saved and read back.
    const auto exported = plat::runProcess(std::string(QV_BIN_DIR) + "/quorvane",
                                           {"export", out, "--preset", "[Print]", "-o", pdf});
    ASSERT_TRUE(exported);
    ASSERT_EQ(exported->exitStatus, 0) << exported->standardError;
    const auto boxes = plat::runProcess("/usr/bin/pdftotext", {"-bbox", pdf, "-"});
    ASSERT_TRUE(boxes);
    // The address frame now starts 10 mm from the left and 20 mm from the top.
    const std::regex word(R"re(<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>&lt;&lt;Anrede)re");
    std::smatch m;
    // pdftotext escapes the angle brackets of the placeholder, so the pattern looks for &lt;&lt;.
    // The two groups capture the left and top edge of the word in points, with y counted down from
    // the top of the page.
    ASSERT_TRUE(std::regex_search(boxes->standardOutput, m, word)) << boxes->standardOutput;
    const double mm = 72 / 25.4;
    EXPECT_NEAR(std::stod(m[1]), 10 * mm, 1.0);
    EXPECT_GE(std::stod(m[2]), 20 * mm - 1.0);
    // 20 mm are about 56.7 points, so the word may start between about 55.7 and 70.7. The 14
    // points above the target leave room for where the first line sits within the frame, while the
    // left edge has to match within one point.
    EXPECT_LT(std::stod(m[2]), 20 * mm + 14);
}

} // namespace
