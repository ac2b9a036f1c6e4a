// qvtool placeholders and text-frame-fill, run as a developer runs them.

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/ITextModel.h"
#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/core/childProcess.h"
#include "platform/core/utf.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace {

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

// Carries the UIDs out of the builder, so that a test can name the frames on the command line
// after the host has been reset.
struct Template {
    std::string path;
    host::UID frame = 0;
    host::UID graphic = 0;
};

// Saves a one-page document with a text frame holding three placeholders in two paragraphs, and a
// graphic frame with no text. The host is reset before and after, so nothing built here reaches
// the test except through the file.
Template writeTemplate(const std::filesystem::path& dir) {
    host::testing::resetHost();
    host::testing::DocBuilder builder(false);
    builder.pages(1).textFrame({36, 36, 300, 200}, u"<<First>> <<Nome>>\r<<Last>>");
    Template t;
    // Read at once, because last() refers to the newest item and the next builder call moves it on
    // to the graphic frame.
    t.frame = builder.last().GetUID();
    builder.graphicFrame({36, 300, 100, 400});
    t.graphic = builder.last().GetUID();
    t.path = (dir / "list.qvd").string();
    // EXPECT is used because ASSERT returns without a value and so can't be used in a function
    // that returns a Template.
    EXPECT_EQ(host::writeDocumentFile(*builder.db(), t.path), host::kSuccess);
    host::testing::resetHost();
    return t;
}

TEST(PlaceholdersVerb, ListsTheKeysNoColumnNames) {
    const auto dir = qvtest::makeTempDir();
    const Template t = writeTemplate(dir);
    const std::string before = qvtest::readFile(t.path);
    const auto data = (dir / "data.csv").string();
    // The header covers First and Last, so of the three placeholders in the template only Nome is
    // left to report.
    qvtest::writeFile(data, "First;Last\nAnn;Lee\n");
    const auto done = plat::runProcess(kTool, {"placeholders", t.path, data});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0) << done->standardError;
    EXPECT_EQ(nlohmann::json::parse(done->standardOutput), nlohmann::json({"Nome"}));
    // Listing must leave the document as it was, byte for byte.
    EXPECT_EQ(qvtest::readFile(t.path), before);
}

TEST(TextFrameFillVerb, FillsTheFramesStoryOncePerRecordIntoACopy) {
    const auto dir = qvtest::makeTempDir();
    const Template t = writeTemplate(dir);
    const std::string before = qvtest::readFile(t.path);
    const auto data = (dir / "data.csv").string();
    // This data has a Nome column as well, so every placeholder in the frame gets a value for both
    // records.
    qvtest::writeFile(data, "First;Last;Nome\nAnn;Lee;x\nBo;Kim;y\n");
    const std::string out = (dir / "out.qvd").string();
    const auto done = plat::runProcess(
        kTool, {"text-frame-fill", t.path, data, "--frame", std::to_string(t.frame), "-o", out});
    ASSERT_TRUE(done);
    ASSERT_EQ(done->exitStatus, 0) << done->standardError;
    EXPECT_EQ(nlohmann::json::parse(done->standardOutput)["records"], 2);
    EXPECT_EQ(qvtest::readFile(t.path), before) << "the document itself is never written";

    // The output was written by another process. It is read here into a freshly reset host, so the
    // check sees what the file holds.
    host::testing::resetHost();
    std::unique_ptr<host::IDataBase> db;
    ASSERT_EQ(host::readDocumentFile(out, {}, db), host::kSuccess);
    bool found = false;
    // The story is searched for by its text, since the test doesn't rely on its UID or position in
    // the copy.
    for (host::UID uid : db->document()->stories()) {
        const auto* story = db->instantiate<host::ITextModel>(uid);
        // The text "<<First>> <<Nome>>\r<<Last>>" becomes "Ann x\rLee\r" for the first record and
        // "Bo y\rKim\r" for the second, followed by one last \r.
        if (story != nullptr && plat::toUtf8(story->text()) == "Ann x\rLee\rBo y\rKim\r\r") {
            found = true;
        }
    }
    EXPECT_TRUE(found);
    // The database is released before the host it was read into is reset.
    db.reset();
    host::testing::resetHost();

    // The graphic frame has a real UID but the wrong kind, while 9999 belongs to nothing in the
    // document. These are separate ways to fail, as are a UID that doesn't parse and missing
    // options.
    const struct {
        const char* label;
        std::vector<std::string> args;
    } refused[] = {
        {"a frame that is no text frame",
         {"text-frame-fill", t.path, data, "--frame", std::to_string(t.graphic), "-o", out}},
        {"no such item", {"text-frame-fill", t.path, data, "--frame", "9999", "-o", out}},
        {"a UID that is no number", {"text-frame-fill", t.path, data, "--frame", "x", "-o", out}},
        {"options missing", {"text-frame-fill", t.path, data}},
    };
    for (const auto& r : refused) {
        SCOPED_TRACE(r.label);
        const auto failed = plat::runProcess(kTool, r.args);
        ASSERT_TRUE(failed);
        // Only a non-zero status and some message are required, so the wording and the exact code
        // may change.
        EXPECT_NE(failed->exitStatus, 0);
        EXPECT_FALSE(failed->standardError.empty());
    }
}

} // namespace
