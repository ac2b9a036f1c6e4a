// qvtool frame-numbers, place, barcode-frame, static-frames and output-path on the letter.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>
#include <vector>

namespace {

using tooltest::qvtool;
using tooltest::run;
using tooltest::ToolRun;

namespace fs = std::filesystem;

const std::string kLetter = std::string(QV_SOURCE_DIR) + "/examples/letter/letter.qvdoc";

TEST(ProductOpsVerbs, FrameNumbersOfTheLetter) {
    const ToolRun r = qvtool({"frame-numbers", kLetter});
    ASSERT_EQ(r.status, 0) << r.err;
    // The whole object is compared, so an additional key in the output fails the test too.
    EXPECT_EQ(nlohmann::json::parse(r.out),
              nlohmann::json::parse(R"({"numbers":[1],"unique":1,"max":1})"));
}

TEST(ProductOpsVerbs, PlaceReportsPlacedItemAndMissingFile) {
    const auto dir = qvtest::makeTempDir();
    const std::string out = (dir / "placed.qvdoc").string();
    const std::string png = std::string(QV_SOURCE_DIR) + "/examples/letter/logo.png";
    const ToolRun placed = qvtool({"place", kLetter, "33", png, "-o", out});
    ASSERT_EQ(placed.status, 0) << placed.err;
    const auto json = nlohmann::json::parse(placed.out);
    EXPECT_EQ(json["result"], 0);
    // The verb reports the item that now holds the picture, which is a different one from the
    // frame 33 it was given. When the file is missing, it reports 33 again, and no document is
    // written.
    EXPECT_NE(json["item"], 33);
    EXPECT_TRUE(fs::is_regular_file(out));

    const std::string none = (dir / "none.qvdoc").string();
    const ToolRun missing =
        qvtool({"place", kLetter, "33", (dir / "gone.png").string(), "-o", none});
    EXPECT_EQ(missing.status, 1);
    EXPECT_EQ(nlohmann::json::parse(missing.out)["item"], 33);
    EXPECT_FALSE(fs::exists(none));
}

// Follows the barcode all the way: into the frame, out as a PDF, into page images and back through
// a reader. This catches a code that was placed but can't be scanned.
TEST(ProductOpsVerbs, BarcodeInPhotoFrameReadsBackAfterExport) {
    const auto dir = qvtest::makeTempDir();
    const std::string out = (dir / "barcode.qvdoc").string();
    // The last digit is a valid EAN-13 check digit. The first twelve, weighted 1 and 3 in turn,
    // add up to 20 + 69 = 89, and 1 more makes 90.
    const ToolRun r =
        qvtool({"barcode-frame", kLetter, "33", "4006381333931", "--place", "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string path = nlohmann::json::parse(r.out)["path"];
    // The barcode's own file is named after the code it shows.
    EXPECT_EQ(fs::path(path).filename(), "4006381333931.pdf");
    const std::string pdf = (dir / "barcode.pdf").string();
    const ToolRun exported = run(std::string(QV_BIN_DIR) + "/quorvane",
                                 {"export", out, "--preset", "[Print]", "-o", pdf});
    ASSERT_EQ(exported.status, 0) << exported.err;
    const ToolRun raster =
        run("/usr/bin/pdftoppm", {"-r", "300", "-png", pdf, (dir / "page").string()});
    ASSERT_EQ(raster.status, 0) << raster.err;
    std::vector<std::string> pages = {"-q"};
    // pdftoppm adds page numbers to the name it is given, so the images are collected by
    // extension. Their order doesn't matter, since the code is searched for in the reader's whole
    // output.
    for (const auto& entry : fs::directory_iterator(dir)) {
        if (entry.path().extension() == ".png") {
            pages.push_back(entry.path().string());
        }
    }
    const ToolRun read = run("/usr/bin/zbarimg", pages);
    EXPECT_NE(read.out.find("EAN-13:4006381333931"), std::string::npos) << read.out;

    const ToolRun none = qvtool({"barcode-frame", kLetter, "33", "abc", "-o", out});
    EXPECT_EQ(none.status, 1);
    // A code that can't be made still gives JSON, with null as its path, together with status 1.
    EXPECT_TRUE(nlohmann::json::parse(none.out)["path"].is_null());
}

TEST(ProductOpsVerbs, StaticFramesAndOutputPath) {
    const auto dir = qvtest::makeTempDir();
    const std::string out = (dir / "variable.qvdoc").string();
    const ToolRun r = qvtool({"static-frames", kLetter, "-o", out});
    ASSERT_EQ(r.status, 0) << r.err;
    // Only some result is required here, so the test doesn't depend on which frames of the letter
    // are reported.
    EXPECT_FALSE(nlohmann::json::parse(r.out).empty());
    const ToolRun again = qvtool({"static-frames", out, "-o", (dir / "again.qvdoc").string()});
    ASSERT_EQ(again.status, 0) << again.err;
    // Running the verb on its own output finds nothing more to do, which also shows that the first
    // run's changes were saved.
    EXPECT_EQ(nlohmann::json::parse(again.out), nlohmann::json::array());

    const ToolRun paths = qvtool({"output-path", out});
    ASSERT_EQ(paths.status, 0) << paths.err;
    const auto json = nlohmann::json::parse(paths.out);
    // The output folder lies beside the document and is named Quorvane. It wasn't there before, so
    // the verb creates it as well as naming it.
    EXPECT_EQ(json["output"], (dir / "Quorvane").string());
    EXPECT_TRUE(fs::is_directory(dir / "Quorvane"));
    // The path reported as tmp is the document itself.
    EXPECT_EQ(json["tmp"], out);
}

} // namespace
