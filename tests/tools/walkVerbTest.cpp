// qvtool walk, doc and doc-copy, run as a developer runs them.

#include "host/IDataBase.h"
#include "host/IDocument.h"
#include "host/documentFile.h"
#include "host/testing/DocBuilder.h"
#include "host/testing/hostState.h"
#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include "toolRun.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace {

using tooltest::qvtool;
using tooltest::ToolRun;

namespace fs = std::filesystem;

// Runs the walk, doc and doc-copy verbs on a document built in the test process and saved to a
// file, which is all the tool sees of it. writeDocument returns the file's path and fills in the
// frames' UIDs, which the tests then look for in the output. walk prints one JSON value per line,
// so lines() parses each line on its own, and text that is not JSON throws and fails the test. The
// other two verbs print a single JSON value, which is parsed whole.
std::vector<nlohmann::json> lines(const std::string& out) {
    std::vector<nlohmann::json> all;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);) {
        all.push_back(nlohmann::json::parse(line));
    }
    return all;
}

// Two spreads with two text frames each on "Layer 1"; the frames' UIDs bottom to top.
std::string writeDocument(const fs::path& dir, std::vector<unsigned>& frames) {
    // The host is reset before building, so nothing from an earlier test gets into the document,
    // and again once the file is written.
    host::testing::resetHost();
    host::testing::DocBuilder b(false);
    b.pages(2);
    for (int s = 0; s < 2; ++s) {
        b.onSpread(s).textFrame({0, 0, 50, 50}).textFrame({60, 0, 110, 50});
    }
    // The frames are appended spread by spread: f[0] and f[1] are on the first, f[2] and f[3] on
    // the second.
    for (size_t i = 0; i < b.items().size(); ++i) {
        frames.push_back(b.items()[i]);
    }
    const std::string path = (dir / "walk.qvdoc").string();
    // EXPECT and not ASSERT, because ASSERT returns without a value and does not compile in a
    // function that returns one.
    EXPECT_EQ(host::writeDocumentFile(*b.db(), path), host::kSuccess);
    host::testing::resetHost();
    return path;
}

TEST(WalkVerb, BoxesInOrderAndTheResultLast) {
    const fs::path dir = qvtest::makeTempDir("walkverb");
    std::vector<unsigned> f;
    const std::string doc = writeDocument(dir, f);
    struct Row {
        const char* label;
        std::vector<std::string> args;
        std::vector<unsigned> uids;
    };
    // Within a spread the upper frame comes first, so f[1] precedes f[0], while the spreads keep
    // their order. Spread numbers count from 1: spread 2 gives f[3] and f[2]. Spread 3 does not
    // exist, which is no error but a walk without boxes.
    const std::vector<Row> rows = {
        {"boxes", {"walk", doc, "boxes"}, {f[1], f[0], f[3], f[2]}},
        {"front", {"walk", doc, "boxes", "--front"}, {f[1], f[0], f[3], f[2]}},
        {"spread 2", {"walk", doc, "spread", "2"}, {f[3], f[2]}},
        {"spread 3", {"walk", doc, "spread", "3"}, {}},
        {"stories without --front fallback", {"walk", doc, "stories", "--front"}, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.label);
        const ToolRun run = qvtool(row.args);
        ASSERT_EQ(run.status, 0);
        const auto all = lines(run.out);
        // One line per box plus the closing result line. This must be an ASSERT, since the loop
        // below indexes by the expected count.
        ASSERT_EQ(all.size(), row.uids.size() + 1);
        for (size_t i = 0; i < row.uids.size(); ++i) {
            EXPECT_EQ(all[i]["uid"], row.uids[i]);
        }
        EXPECT_EQ(all.back()["result"], true);
    }
    // A spread that is not a number and an unknown kind of walk are errors, unlike a spread number
    // past the end.
    EXPECT_EQ(qvtool({"walk", doc, "spread", "x"}).status, 1);
    EXPECT_EQ(qvtool({"walk", doc, "nonsense"}).status, 1);
}

TEST(WalkVerb, DocAndDocCopy) {
    const fs::path dir = qvtest::makeTempDir("docverb");
    std::vector<unsigned> f;
    const std::string doc = writeDocument(dir, f);
    const ToolRun info = qvtool({"doc", doc});
    ASSERT_EQ(info.status, 0);
    const auto j = nlohmann::json::parse(info.out);
    EXPECT_EQ(j["pageCount"], 2);
    EXPECT_EQ(j["spreadCount"], 2);
    EXPECT_EQ(j["pages"][0]["withoutMargins"], nlohmann::json::parse("[36.0,36.0,576.0,756.0]"));
    // Two pages on two spreads leave one page for each.
    EXPECT_EQ(j["pages"][0]["spreadPageCount"], 1);

    const std::string out = (dir / "copy.qvdoc").string();
    const ToolRun copy = qvtool({"doc-copy", doc, out});
    EXPECT_EQ(copy.status, 0);
    // Both sides are parsed, so key order and spacing do not matter.
    EXPECT_EQ(nlohmann::json::parse(copy.out),
              nlohmann::json::parse(R"({"result":0,"spreads":2})"));

    // A folder at OUT stays and the copy is refused.
    const fs::path folder = dir / "folder.qvdoc";
    fs::create_directory(folder);
    const ToolRun refused = qvtool({"doc-copy", doc, folder.string()});
    EXPECT_EQ(refused.status, 1);
    // A refused copy still prints its JSON result to standard output, and the exit status tells
    // the failure as well.
    EXPECT_EQ(nlohmann::json::parse(refused.out)["result"], 7);
    EXPECT_TRUE(fs::is_directory(folder));
}

} // namespace
