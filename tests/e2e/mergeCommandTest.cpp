// quorvane merge, run from outside with both built plug-ins on a copy of the letter example.
#include "platform/core/childProcess.h"
#include "platform/core/plist.h"
#include "platform/core/standardFolders.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kQuorvane = std::string(QV_BIN_DIR) + "/quorvane";

struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    bool says(const std::string& text) const { return err.find(text) != std::string::npos; }
};

Outcome run(const std::string& program, const std::vector<std::string>& args) {
    const auto done = plat::runProcess(program, args);
    return done ? Outcome{done->exitStatus, done->standardOutput, done->standardError} : Outcome{};
}

std::string fileText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MergeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        fs::remove_all(plat::applicationSupportFolder() + "/Tessivar", ec);
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples" / "letter", letter,
                 fs::copy_options::recursive);
        fs::remove_all(letter / "Quorvane", ec);
    }
    Outcome merge(std::vector<std::string> args) {
        args.insert(args.begin(), {"merge", (letter / "letter.qvdoc").string()});
        return run(kQuorvane, args);
    }
    fs::path output() const { return letter / "Quorvane" / "letter.pdf"; }
    std::string data(const std::string& name = "adressen.csv") const {
        return (letter / name).string();
    }
    fs::path letter = qvtest::makeTempDir("merge") / "letter";
};

TEST_F(MergeCommand, TheLetterBecomesOnePdfWithEveryRecord) {
    const std::string before = fileText(letter / "letter.qvdoc");
    const Outcome done = merge({"--data", data(), "--preset", "[Print]"});
    ASSERT_EQ(done.status, 0) << done.err;
    ASSERT_TRUE(fs::exists(output()));
    EXPECT_EQ(run("/usr/bin/qpdf", {"--show-npages", output().string()}).out, "20\n");
    EXPECT_EQ(run("/usr/bin/qpdf", {"--check", output().string()}).status, 0);
    const Outcome first = run("/usr/bin/pdftotext", {"-f", "1", "-l", "1", output().string(), "-"});
    EXPECT_NE(first.out.find("Anna Müller"), std::string::npos) << first.out;
    const Outcome last =
        run("/usr/bin/pdftotext", {"-f", "20", "-l", "20", output().string(), "-"});
    EXPECT_NE(last.out.find("Ülrich Jäger"), std::string::npos) << last.out;
    // Every page shows its photo and the logo.
    const Outcome images = run("/usr/bin/pdfimages", {"-list", output().string()});
    for (int page = 1; page <= 20; ++page) {
        SCOPED_TRACE("page " + std::to_string(page));
        std::istringstream lines(images.out);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            int p = 0;
            if (fields >> p && p == page) {
                ++count;
            }
        }
        EXPECT_GE(count, 2);
    }
    EXPECT_EQ(fileText(letter / "letter.qvdoc"), before) << "the template is never written";
    const plat::Value prefs =
        plat::readPlistFile(plat::applicationSupportFolder() + "/Tessivar/qvhost/Quorvane.plist");
    const plat::Value visible = prefs.get("visible");
    EXPECT_NE(visible.asString() ? *visible.asString() : "0", "1") << "the palette stays closed";
}

TEST_F(MergeCommand, RefusedRunsWriteNothing) {
    struct Row {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    const std::vector<Row> rows = {
        {"a missing data file",
         {"--data", data("nope.csv"), "--preset", "[Print]"},
         1,
         "no such data file"},
        {"an unknown preset", {"--data", data(), "--preset", "Nope"}, 1, "\"Nope\""},
        {"an unknown background column",
         {"--data", data(), "--preset", "[Print]", "--background", "Nope"},
         1,
         "\"Nope\""},
        {"neither a preset nor a document", {"--data", data()}, 2, "--preset or --document"},
        {"both a preset and a document",
         {"--data", data(), "--preset", "[Print]", "--document"},
         2,
         "excludes"},
        {"an unknown overset answer",
         {"--data", data(), "--preset", "[Print]", "--on-overset", "maybe"},
         2,
         "maybe"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.label);
        const Outcome done = merge(row.args);
        EXPECT_EQ(done.status, row.status) << done.err;
        EXPECT_TRUE(done.says(row.message)) << done.err;
        EXPECT_FALSE(fs::exists(output()));
    }
}

TEST_F(MergeCommand, AnOverflowingRecordStopsWithStatusThree) {
    std::string text = fileText(letter / "adressen.csv");
    std::string street;
    for (int i = 0; i < 400; ++i) {
        street += "Sehr lange Straße ";
    }
    const std::size_t at = text.find("Königsallee 14");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, std::string("Königsallee 14").size(), street);
    std::ofstream(letter / "long.csv", std::ios::binary) << text;

    const Outcome stopped =
        merge({"--data", data("long.csv"), "--preset", "[Print]", "--on-overset", "stop"});
    EXPECT_EQ(stopped.status, 3) << stopped.err;
    EXPECT_TRUE(fs::exists(output())) << "the partial output is kept";

    const Outcome goneOn =
        merge({"--data", data("long.csv"), "--preset", "[Print]", "--on-overset", "continue"});
    EXPECT_EQ(goneOn.status, 0) << goneOn.err;
}

} // namespace
