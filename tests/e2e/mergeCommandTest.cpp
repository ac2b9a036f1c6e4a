// quorvane merge, run from outside with both built plug-ins on a copy of the letter example.
#include "platform/core/childProcess.h"
#include "platform/core/plist.h"
#include "platform/core/standardFolders.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// QV_BIN_DIR is set by the build, so the tests run the program just built and not one found on the
// search path.
const std::string kQuorvane = std::string(QV_BIN_DIR) + "/quorvane";

struct Outcome {
    // Stays at -1 when the program could not be run, a value that none of the expected statuses
    // matches.
    int status = -1;
    std::string out;
    std::string err;
    // Searches standard error only; standard output is compared separately because it carries the
    // path of the result.
    bool says(const std::string& text) const { return err.find(text) != std::string::npos; }
};

Outcome run(const std::string& program, const std::vector<std::string>& args) {
    const auto done = plat::runProcess(program, args);
    // A process that could not be started gives the default Outcome, so the caller's status check
    // fails with a readable message and no empty result is dereferenced.
    return done ? Outcome{done->exitStatus, done->standardOutput, done->standardError} : Outcome{};
}

std::string fileText(const fs::path& path) {
    // Binary mode keeps the bytes exact for the before-and-after comparisons. A file that cannot
    // be opened reads as an empty string.
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class MergeCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        // Removes stored preferences so that the check on the palette sees only what this run
        // wrote. With the error code, a failure here does not throw, while the copy below throws
        // and fails the test if the example is missing.
        fs::remove_all(plat::applicationSupportFolder() + "/Tessivar", ec);
        fs::copy(fs::path(QV_SOURCE_DIR) / "examples" / "letter", letter,
                 fs::copy_options::recursive);
        // The example may bring an output folder of its own along. Removing it from the copy means
        // that an output found later was made by the test.
        fs::remove_all(letter / "Quorvane", ec);
    }
    Outcome merge(std::vector<std::string> args) {
        // Puts the subcommand and the copied document in front, so tests pass only the options
        // that differ.
        args.insert(args.begin(), {"merge", (letter / "letter.qvdoc").string()});
        return run(kQuorvane, args);
    }
    fs::path output() const { return letter / "Quorvane" / "letter.pdf"; }
    // The name carries the range 1-20 even when a run stops early at an overflowing record.
    fs::path documentOutput() const { return letter / "Quorvane" / "letter_1-20.qvdoc"; }
    // The address list with one street too long for its frame.
    std::string writeLongCsv() {
        std::string text = fileText(letter / "adressen.csv");
        std::string street;
        // 400 repeats of an 18-character phrase make a street of 7200 characters.
        for (int i = 0; i < 400; ++i) {
            street += "Sehr lange Straße ";
        }
        const std::size_t at = text.find("Königsallee 14");
        EXPECT_NE(at, std::string::npos);
        // The EXPECT above does not stop the function, and ASSERT cannot be used in one that
        // returns a value. Without this guard, replace would throw for a position of npos.
        if (at != std::string::npos) {
            // The length to replace is counted in bytes, as std::string does; the ö takes two
            // bytes in UTF-8, so counting letters would leave one byte of the old street behind.
            text.replace(at, std::string("Königsallee 14").size(), street);
        }
        // The temporary stream closes at the end of this statement, so the file is complete before
        // another process opens it.
        std::ofstream(letter / "long.csv", std::ios::binary) << text;
        return data("long.csv");
    }
    std::string data(const std::string& name = "adressen.csv") const {
        return (letter / name).string();
    }
    // gtest builds a new fixture for each test, so each one works in its own temporary folder.
    fs::path letter = qvtest::makeTempDir("merge") / "letter";
};

TEST_F(MergeCommand, TheLetterBecomesOnePdfWithEveryRecord) {
    const std::string before = fileText(letter / "letter.qvdoc");
    const Outcome done = merge({"--data", data(), "--preset", "[Print]"});
    ASSERT_EQ(done.status, 0) << done.err;
    ASSERT_TRUE(fs::exists(output()));
    // One page for each of the 20 records. The names checked on page 1 and page 20 then show that
    // the records run from first to last.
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
        // A fresh stream for each page, because reading the list to its end uses the stream up.
        std::istringstream lines(images.out);
        std::string line;
        int count = 0;
        while (std::getline(lines, line)) {
            std::istringstream fields(line);
            int p = 0;
            // The first column of the list is the page number. The heading and the rule below it
            // do not start with a number, so extraction fails and they are skipped.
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
    // A missing entry counts as "0", so the check fails only if the run stored the palette as
    // visible.
    EXPECT_NE(visible.asString() ? *visible.asString() : "0", "1") << "the palette stays closed";
}

TEST_F(MergeCommand, RefusedRunsWriteNothing) {
    struct Row {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string message;
    };
    // Status 1 stands for a well-formed command that names something absent, such as a file,
    // preset or column. Status 2 stands for options that are incomplete, contradictory or unknown.
    // The message need only contain the given text.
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
        // The rows share one folder, so a PDF written by one row would also fail the rows after
        // it.
        EXPECT_FALSE(fs::exists(output()));
    }
}

TEST_F(MergeCommand, AnOverflowingRecordStopsWithStatusThree) {
    writeLongCsv();

    // The same data gives two outcomes: "stop" ends with status 3 but leaves a file, while
    // "continue" accepts the overflow and ends with 0.
    const Outcome stopped =
        merge({"--data", data("long.csv"), "--preset", "[Print]", "--on-overset", "stop"});
    EXPECT_EQ(stopped.status, 3) << stopped.err;
    EXPECT_TRUE(fs::exists(output())) << "the partial output is kept";

    const Outcome goneOn =
        merge({"--data", data("long.csv"), "--preset", "[Print]", "--on-overset", "continue"});
    EXPECT_EQ(goneOn.status, 0) << goneOn.err;
}

TEST_F(MergeCommand, TheLetterBecomesOneDocumentWithEveryRecord) {
    const std::string before = fileText(letter / "letter.qvdoc");
    const Outcome done = merge({"--data", data(), "--document"});
    ASSERT_EQ(done.status, 0) << done.err;
    // Standard output is exactly the path and a line break, so a script can use it directly.
    EXPECT_EQ(done.out, documentOutput().string() + "\n");
    ASSERT_TRUE(fs::exists(documentOutput()));
    EXPECT_FALSE(fs::exists(output())) << "no PDF";
    EXPECT_EQ(fileText(letter / "letter.qvdoc"), before) << "the template is never written";

    const Outcome model = run(kQuorvane, {"dump", documentOutput().string()});
    ASSERT_EQ(model.status, 0) << model.err;
    const std::size_t at = model.out.find(" spreads=[");
    ASSERT_NE(at, std::string::npos) << model.out;
    const std::string list =
        model.out.substr(at, model.out.find(']', at) - at); // " spreads=[a,b,...", no ']'
    // 20 spreads are separated by 19 commas, hence the added one. The text cut out begins with "
    // spreads=[", which has no comma of its own.
    EXPECT_EQ(std::count(list.begin(), list.end(), ',') + 1, 20) << list;
    // The dump writes bytes outside ASCII as escapes, so ü appears as the eight characters
    // \xc3\xbc. The doubled backslashes produce that literal text.
    for (const char* name : {"Anna", "M\\xc3\\xbcller", "J\\xc3\\xa4ger"}) {
        SCOPED_TRACE(name);
        EXPECT_NE(model.out.find(name), std::string::npos);
    }
    EXPECT_EQ(model.out.find("<<"), std::string::npos) << "no placeholder is left";

    // Placed links are absolute: the export finds the photos from another folder.
    const fs::path pdf = qvtest::makeTempDir("merge-doc-export") / "letters.pdf";
    // With --strict and a target in a different temporary folder, the exported PDF must still show
    // at least two images on each page.
    const Outcome exported = run(kQuorvane, {"export", documentOutput().string(), "--preset",
                                             "[Print]", "--strict", "-o", pdf.string()});
    ASSERT_EQ(exported.status, 0) << exported.err;
    EXPECT_EQ(run("/usr/bin/qpdf", {"--show-npages", pdf.string()}).out, "20\n");
    const Outcome images = run("/usr/bin/pdfimages", {"-list", pdf.string()});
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
        EXPECT_GE(count, 2) << "the photo and the logo";
    }
}

TEST_F(MergeCommand, DocumentRunsThatStopOrFail) {
    const Outcome stopped = merge({"--data", writeLongCsv(), "--document", "--on-overset", "stop"});
    EXPECT_EQ(stopped.status, 3) << stopped.err;
    // The path is printed although the status is 3, because a partial document exists there.
    EXPECT_EQ(stopped.out, documentOutput().string() + "\n");
    const Outcome partial = run(kQuorvane, {"dump", documentOutput().string()});
    EXPECT_EQ(partial.status, 0) << "the partial output is saved: " << partial.err;

    // A folder at the output path is the user's: the run fails and it stays.
    fs::remove(documentOutput());
    fs::create_directories(documentOutput());
    // Makes the folder non-empty, so the last check can show that its contents survived the failed
    // run.
    std::ofstream(documentOutput() / "keep.txt") << "mine";
    const Outcome failed = merge({"--data", data(), "--document"});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_TRUE(failed.says("no output was written")) << failed.err;
    // Nothing was written, so no path may be printed, unlike after the stopped run above.
    EXPECT_EQ(failed.out, "");
    EXPECT_EQ(fileText(documentOutput() / "keep.txt"), "mine");
}

} // namespace
