// qvtool styles, snippet-export, snippet-import and place-picture, run as a developer runs them.

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "support/TestEnvironment.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tooltest::qvtool;
using tooltest::run;
using tooltest::ToolRun;
using json = nlohmann::json;
namespace fs = std::filesystem;

// The verbs read the example in place from the source tree. Tests that change it pass -o with a
// path in a temporary folder, so the example itself stays as it is for the others.
const std::string kLetter = std::string(QV_SOURCE_DIR) + "/examples/letter/letter.qvdoc";
const std::string kLogo = std::string(QV_SOURCE_DIR) + "/examples/letter/logo.png";

bool contains(const json& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

// Exports the document with the quorvane program and returns the text of the whole PDF. The PDF is
// named after the document's stem, so result.qvdoc and source.qvdoc can share a folder without
// overwriting each other's export.
std::string pdfText(const std::string& document, const fs::path& dir) {
    const std::string pdf = (dir / (fs::path(document).stem().string() + ".pdf")).string();
    const ToolRun exported = run(std::string(QV_BIN_DIR) + "/quorvane",
                                 {"export", document, "--preset", "[Print]", "-o", pdf});
    // A failed export is recorded but doesn't stop the caller, because ASSERT can't be used in a
    // function that returns a string.
    EXPECT_EQ(exported.status, 0) << exported.err;
    return run("/usr/bin/pdftotext", {pdf, "-"}).out;
}

TEST(PlacingVerbs, StylesCreatesAParagraphStyleAndCopiesALanguage) {
    const auto dir = qvtest::makeTempDir();
    const std::string out = (dir / "styled.qvdoc").string();
    const ToolRun r = qvtool({"styles", kLetter, "--create-para", "Quote", "--based-on",
                              "[Default Paragraph]", "--language", "Deutsch", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const json made = json::parse(r.out);
    EXPECT_NE(made["createPara"], 0);
    EXPECT_NE(made["language"], 0);
    EXPECT_TRUE(contains(made["paragraphStyles"], "Quote"));
    EXPECT_TRUE(contains(made["characterStyles"], "[No character style]"));
    // The whole list is compared, so it also shows that Deutsch was added once, after the Neutral
    // entry.
    EXPECT_EQ(made["languages"], json::parse(R"(["Neutral","Deutsch"])"));
    // The swatches are checked by position: index 0 is the none swatch and index 2 is Black. A
    // change in their order fails here.
    EXPECT_EQ(made["stockSwatches"][2]["name"], "Black");
    EXPECT_EQ(made["stockSwatches"][2]["black"], true);
    EXPECT_EQ(made["stockSwatches"][0]["none"], true);

    // The copy keeps both; the style is found by name there and not made again.
    const ToolRun again = qvtool({"styles", out, "--create-para", "Quote"});
    ASSERT_EQ(again.status, 0) << again.err;
    const json reread = json::parse(again.out);
    // The same value in both runs means the second run found the style saved by the first. A newly
    // made style would have got another one.
    EXPECT_EQ(reread["createPara"], made["createPara"]);
    EXPECT_EQ(reread["languages"], made["languages"]);

    // --based-on has no meaning without --create-para and is refused. The next line covers a
    // document that doesn't exist.
    EXPECT_EQ(qvtool({"styles", kLetter, "--based-on", "X"}).status, 1);
    EXPECT_EQ(qvtool({"styles", (dir / "none.qvdoc").string()}).status, 1);
}

TEST(PlacingVerbs, SnippetRoundTripKeepsTextsLabelsAndOneStory) {
    const auto dir = qvtest::makeTempDir();
    host::testing::resetHost();
    // The UIDs are kept as text because they go on the command line after the builders are gone.
    std::vector<std::string> uids;
    {
        // The inner scope destroys both builders before the host is reset below.
        host::testing::DocBuilder b(false);
        b.pages(1);
        b.textFrame({36, 36, 300, 80}, u"Alpha beta gamma delta epsilon zeta eta theta iota")
            .label("Quorvane", u"<Quorvane><frameNum>2</frameNum></Quorvane>");
        b.textFrame({36, 120, 300, 300}).thread();
        b.inlineFrame(6, 24, 24).image(kLogo).label("note", u"inline image");
        // Only the two threaded text frames are named for export. The inline image frame isn't,
        // and has to come along as part of their text.
        for (size_t i = 0; i < 2; ++i) {
            uids.push_back(std::to_string(b.items()[i]));
        }
        ASSERT_EQ(host::writeDocumentFile(*b.db(), (dir / "source.qvdoc").string()),
                  host::kSuccess);
        host::testing::DocBuilder target(false);
        // The target has a page and no frames, so any story found in the result later came from
        // the snippet.
        target.pages(1);
        ASSERT_EQ(host::writeDocumentFile(*target.db(), (dir / "target.qvdoc").string()),
                  host::kSuccess);
    }
    host::testing::resetHost();

    std::vector<std::string> args = {"snippet-export", (dir / "source.qvdoc").string(),
                                     (dir / "frames.txt").string()};
    args.insert(args.end(), uids.begin(), uids.end());
    const ToolRun exported = qvtool(args);
    ASSERT_EQ(exported.status, 0) << exported.err;
    // The export was asked for frames.txt but reports frames.idms: the verb replaces the
    // extension, and callers must take the name from the output.
    EXPECT_EQ(json::parse(exported.out)["file"], (dir / "frames.idms").string());
    EXPECT_TRUE(fs::is_regular_file(dir / "frames.idms"));

    const std::string result = (dir / "result.qvdoc").string();
    const ToolRun imported = qvtool({"snippet-import", (dir / "target.qvdoc").string(),
                                     (dir / "frames.idms").string(), "-o", result});
    ASSERT_EQ(imported.status, 0) << imported.err;
    const json done = json::parse(imported.out);
    EXPECT_EQ(done["code"], 0);
    // Two items were exported and two are reported as new. The inline frame inside the text isn't
    // counted. Asserted because new[0] is read further down.
    ASSERT_EQ(done["new"].size(), 2u);

    const std::string text = pdfText(result, dir);
    // These are the last words of the source text. Finding them guards the comparison below, which
    // would also hold if both exports came out empty.
    EXPECT_NE(text.find("theta iota"), std::string::npos) << text;
    EXPECT_EQ(text, pdfText((dir / "source.qvdoc").string(), dir));

    std::unique_ptr<host::IDataBase> db;
    ASSERT_EQ(host::readDocumentFile(result, {}, db), host::kSuccess);
    // Both frames must still share one story. Importing each frame with its own copy of the text
    // would give two.
    EXPECT_EQ(db->document()->stories().size(), 1u);
    // The new UIDs come in the order of the exported frames, so the first one is the frame that
    // carries the label.
    const host::UID first = done["new"][0].get<host::UID>();
    EXPECT_EQ(db->instantiate(first)->GetLabel("Quorvane"),
              u"<Quorvane><frameNum>2</frameNum></Quorvane>");
}

TEST(PlacingVerbs, DamagedSnippetImportsNothing) {
    const auto dir = qvtest::makeTempDir();
    // The JSON breaks off after the version, so the file can be opened but not parsed.
    qvtest::writeFile(dir / "bad.idms", "{\"format\":\"qvhost-snippet\",\"version\":1,");
    const std::string out = (dir / "out.qvdoc").string();
    const ToolRun r = qvtool({"snippet-import", kLetter, (dir / "bad.idms").string(), "-o", out});
    EXPECT_EQ(r.status, 1);
    // The verb prints its JSON result even when it fails. Code 3 stands for this damaged file, and
    // code 2 below for a file that isn't there. Neither run may leave an output document.
    EXPECT_EQ(json::parse(r.out), json::parse(R"({"code":3,"new":[]})"));
    EXPECT_FALSE(fs::exists(out));
    const ToolRun missing =
        qvtool({"snippet-import", kLetter, (dir / "none.idms").string(), "-o", out});
    EXPECT_EQ(json::parse(missing.out)["code"], 2);
    // An item UID that isn't a number is refused.
    EXPECT_EQ(qvtool({"snippet-export", kLetter, (dir / "x.idms").string(), "abc"}).status, 1);
}

TEST(PlacingVerbs, PlacePictureSpansTheRectangle) {
    const auto dir = qvtest::makeTempDir();
    const std::string out = (dir / "placed.qvdoc").string();
    const ToolRun r =
        qvtool({"place-picture", kLetter, "Layer 1", kLogo, "10", "20", "110", "220", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const json placed = json::parse(r.out);
    EXPECT_NE(placed["placed"], 0);
    // The four numbers come back in the order they were given, so the placed item fills exactly
    // the rectangle asked for.
    EXPECT_EQ(placed["bounds"], json::parse("[10,20,110,220]"));
    EXPECT_TRUE(fs::is_regular_file(out));

    const std::string none = (dir / "none.qvdoc").string();
    const ToolRun missing =
        qvtool({"place-picture", kLetter, "Layer 1", (dir / "gone.png").string(), "10", "20", "110",
                "220", "-o", none});
    EXPECT_EQ(missing.status, 1);
    // A picture that can't be found must not leave a document behind, even though the letter
    // itself was read without trouble.
    EXPECT_FALSE(fs::exists(none));
    // The first coordinate isn't a number, which ends in the same status as the missing picture.
    EXPECT_EQ(
        qvtool({"place-picture", kLetter, "Layer 1", kLogo, "a", "0", "1", "1", "-o", none}).status,
        1);
}

} // namespace
