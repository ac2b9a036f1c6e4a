// qvtool pdf-route: the merge run into one PDF through the model plug-in, as a developer runs it.
#include "toolRun.h"

#include "support/TestEnvironment.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using tooltest::qvtool;
using tooltest::run;
using tooltest::ToolRun;

// Gives each test its own copy of the letter example. The folder is made when the fixture is
// constructed, so it exists before SetUp copies into it.
class PDFRouteVerb : public ::testing::Test {
protected:
    void SetUp() override {
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples" / "letter", dir_ / "letter",
                 fs::copy_options::recursive);
    }
    std::string path(const std::string& name) const { return (dir_ / "letter" / name).string(); }
    // Passing the same number as first and last page limits pdftotext to that page, and "-" sends
    // the text to standard output. Pages count from 1.
    std::string pageText(const std::string& pdf, int page) const {
        const std::string n = std::to_string(page);
        return run("/usr/bin/pdftotext", {"-f", n, "-l", n, pdf, "-"}).out;
    }

    fs::path dir_ = qvtest::makeTempDir("pdfRouteVerb");
};

TEST_F(PDFRouteVerb, MergesTheLetterIntoOnePDF) {
    const std::string pdf = (dir_ / "out.pdf").string();
    const ToolRun r = qvtool({"pdf-route", path("letter.qvdoc"), path("adressen.csv"), "--preset",
                              "[Print]", "-o", pdf});
    // Asserted before parsing, because a failed run need not print JSON and parse would throw,
    // hiding the error text.
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    EXPECT_EQ(out["result"], true);
    // Without --start and --copies the merge covers the data from its first record, giving 20
    // pages in a single chunk. Pages 1 and 20 are read back below to show that both ends of the
    // data arrived in order.
    EXPECT_EQ(out["pages"], 20);
    EXPECT_EQ(out["chunks"], 1);
    EXPECT_TRUE(out["exportSeconds"].is_number());
    EXPECT_TRUE(out["joinSeconds"].is_number());
    EXPECT_NE(pageText(pdf, 1).find("Anna Müller"), std::string::npos);
    EXPECT_NE(pageText(pdf, 20).find("Ülrich Jäger"), std::string::npos);
    EXPECT_EQ(run("/usr/bin/qpdf", {"--check", pdf}).status, 0);
}

TEST_F(PDFRouteVerb, ChunksFromALaterRecord) {
    const std::string pdf = (dir_ / "out.pdf").string();
    const ToolRun r = qvtool({"pdf-route", path("letter.qvdoc"), path("adressen.csv"), "--preset",
                              "[Print]", "--start", "2", "--copies", "25", "-o", pdf});
    ASSERT_EQ(r.status, 0) << r.err;
    const nlohmann::json out = nlohmann::json::parse(r.out);
    // The 25 copies are split into 5 chunks but still joined into one file of 25 pages. Page 1 now
    // holds Jürgen Schäfer instead of Anna Müller, which shows that --start 2 skipped the first
    // record.
    EXPECT_EQ(out["chunks"], 5);
    EXPECT_EQ(out["pages"], 25);
    EXPECT_NE(pageText(pdf, 1).find("Jürgen Schäfer"), std::string::npos);
    EXPECT_EQ(run("/usr/bin/qpdf", {"--check", pdf}).status, 0);
}

TEST_F(PDFRouteVerb, RefusesWhatItCannotRun) {
    const std::string pdf = (dir_ / "out.pdf").string();
    // Each case changes one thing in an otherwise complete command. The plug-in case points
    // --plugins at the test's own folder, which holds only the copied letter.
    const struct {
        const char* label;
        std::vector<std::string> args;
    } cases[] = {
        {"unknown preset",
         {"pdf-route", path("letter.qvdoc"), path("adressen.csv"), "--preset", "none", "-o", pdf}},
        {"missing data file",
         {"pdf-route", path("letter.qvdoc"), path("gone.csv"), "--preset", "[Print]", "-o", pdf}},
        {"no model plug-in",
         {"pdf-route", path("letter.qvdoc"), path("adressen.csv"), "--preset", "[Print]",
          "--plugins", dir_.string(), "-o", pdf}},
        {"no copies",
         {"pdf-route", path("letter.qvdoc"), path("adressen.csv"), "--preset", "[Print]",
          "--copies", "0", "-o", pdf}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const ToolRun r = qvtool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_FALSE(r.err.empty());
        // All cases share one output path, so a file left by one would also fail the cases after
        // it.
        EXPECT_FALSE(fs::exists(pdf));
    }
}

} // namespace
