// quorvane palette, run from outside with the built UI plug-in, as a user runs it.
#include "platform/core/childProcess.h"
#include "platform/core/plist.h"
#include "platform/core/standardFolders.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kQuorvane = std::string(QV_BIN_DIR) + "/quorvane";
const std::string kLetter = std::string(QV_SOURCE_DIR) + "/examples/letter/letter.qvdoc";
const std::string kAddresses = std::string(QV_SOURCE_DIR) + "/examples/letter/adressen.csv";
const std::string kSevenColumns =
    R"(rows=["Anrede", "Vorname", "Nachname", "Straße", "PLZ", "Ort", "Foto"])";

// A status of -1 stays when the process could not be run. The tests expect 0 or 1, so a failed
// start cannot pass for an answer.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
    bool has(const std::string& text) const { return out.find(text) != std::string::npos; }
    bool says(const std::string& text) const { return err.find(text) != std::string::npos; }
};

Outcome run(const std::vector<std::string>& args) {
    const auto done = plat::runProcess(kQuorvane, args);
    return done ? Outcome{done->exitStatus, done->standardOutput, done->standardError} : Outcome{};
}

// Puts the verb first, so an option that must stand before it cannot go through here;
// FailuresSayWhyAndExitOne builds that list itself and calls run.
Outcome quorvane(std::vector<std::string> args) {
    args.insert(args.begin(), "palette");
    return run(args);
}

// The preferences every run of this suite shares (the suite's own configuration folder).
std::string visibleInPrefs() {
    const plat::Value prefs =
        plat::readPlistFile(plat::applicationSupportFolder() + "/Tessivar/qvhost/Quorvane.plist");
    const plat::Value visible = prefs.get("visible");
    // A value that is not a string gives an empty text, which matches neither "1" nor "0" and so
    // fails both expectations.
    return visible.asString() ? *visible.asString() : "";
}

class PaletteCommand : public ::testing::Test {
protected:
    void SetUp() override {
        std::error_code ec;
        // Preferences outlive a run, and a palette left open opens at the next start, so without
        // this removal a result would depend on the tests before it. A folder that is not there is
        // no error.
        fs::remove_all(plat::applicationSupportFolder() + "/Tessivar", ec);
    }
    // Writes the text to a new file and returns its path. The counter keeps the names apart,
    // script1.txt, script2.txt and so on, since one argument table can hold several scripts.
    std::string script(const std::string& text) {
        const fs::path path = dir / ("script" + std::to_string(++scripts) + ".txt");
        // The unnamed stream is closed at the end of this statement, so the text is written out
        // before a child process reads it.
        std::ofstream(path) << text;
        return path.string();
    }
    fs::path dir = qvtest::makeTempDir("palette");
    int scripts = 0;
};

// The runs hand on state through the preferences and must stay in this order: the first leaves
// visible at 1, the second starts with the palette open and leaves 0, the third needs the menu
// command again.
TEST_F(PaletteCommand, TheLettersColumnsThenTheNextRunsOpenItAtStartUp) {
    const Outcome first = quorvane({kLetter, "--data", kAddresses});
    ASSERT_EQ(first.status, 0) << first.err;
    EXPECT_TRUE(first.has("palette: shown by the menu command")) << first.out;
    EXPECT_TRUE(first.has("panel \"Quorvane\" origin {400, 400}")) << first.out;
    EXPECT_TRUE(first.has(kSevenColumns)) << first.out;
    EXPECT_TRUE(first.has("#path value=\"adressen.csv\"")) << first.out;
    EXPECT_EQ(visibleInPrefs(), "1") << "open when the host quit";

    const Outcome second = quorvane({kLetter, "--close"});
    ASSERT_EQ(second.status, 0) << second.err;
    EXPECT_TRUE(second.has("palette: open at start-up")) << second.out;
    EXPECT_FALSE(second.has(kSevenColumns)) << "the document itself was never saved";
    EXPECT_EQ(visibleInPrefs(), "0") << "closed by hand";

    const Outcome third = quorvane({kLetter});
    ASSERT_EQ(third.status, 0) << third.err;
    EXPECT_TRUE(third.has("palette: shown by the menu command")) << third.out;
}

TEST_F(PaletteCommand, TextFrameModeTakesTheSelectedFramesSource) {
    const Outcome unselected = quorvane({kLetter, "--mode", "text-frame", "--data", kAddresses});
    EXPECT_EQ(unselected.status, 1) << "text-frame mode without a selected item takes no file";
    EXPECT_TRUE(unselected.says("exactly one selected item")) << unselected.err;

    // Item 29 is the letter's address frame.
    const std::string copy = (dir / "copy.qvdoc").string();
    const Outcome framed = quorvane({kLetter, "--mode", "text-frame", "--select", "29", "--data",
                                     kAddresses, "--save-copy", copy});
    ASSERT_EQ(framed.status, 0) << framed.err;
    EXPECT_TRUE(framed.has("#mode value=\"Text frame\"")) << framed.out;
    EXPECT_TRUE(framed.has(kSevenColumns)) << framed.out;
    // A second process reads the copy back, so the checks below hold for what was stored, not for
    // what the first run had in memory.
    const Outcome reopened = run({"dump", copy});
    ASSERT_EQ(reopened.status, 0) << reopened.err;
    EXPECT_TRUE(reopened.has("<mode>1</mode>")) << reopened.out;
    // The document keeps the full path, though the palette shows just the file name.
    EXPECT_TRUE(reopened.has("<path>" + kAddresses + "</path>")) << reopened.out;
}

TEST_F(PaletteCommand, ADataPathWithBlanksAndQuotesArrivesWhole) {
    const fs::path odd = dir / "an \"odd\" name.csv";
    fs::copy_file(kAddresses, odd);
    const Outcome shown = quorvane({kLetter, "--data", odd.string()});
    ASSERT_EQ(shown.status, 0) << shown.err;
    // Quotes inside a printed value are escaped with a backslash. After the C++ escapes the
    // searched text is value="an \"odd\" name.csv".
    EXPECT_TRUE(shown.has("#path value=\"an \\\"odd\\\" name.csv\"")) << shown.out;
    EXPECT_TRUE(shown.has(kSevenColumns)) << shown.out;
}

TEST_F(PaletteCommand, TheScriptActsOnThePalette) {
    const Outcome driven =
        quorvane({kLetter, "--script", script("# the preview switch\nstate preview 1\n")});
    ASSERT_EQ(driven.status, 0) << driven.err;
    EXPECT_TRUE(driven.has("button #preview value=\"1\"")) << driven.out;
}

// The dump's lines that hold story text; the data node's labels differ once a preview was on.
std::vector<std::string> storyLines(const std::string& dump) {
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start < dump.size()) {
        // find gives npos when no newline is left, and min turns that into the size of the text.
        // For "text=a\nb" the ends are 6 and 8, so the last line is taken whole; start becomes 9
        // and the loop ends.
        const std::size_t end = std::min(dump.find('\n', start), dump.size());
        const std::string line = dump.substr(start, end - start);
        if (line.find("text=") != std::string::npos) {
            out.push_back(line);
        }
        start = end + 1;
    }
    return out;
}

TEST_F(PaletteCommand, ThePreviewShowsTheSecondRecordAndGivesTheTemplateBack) {
    const Outcome plain = quorvane({kLetter, "--data", kAddresses, "--dump"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    // The dump prints bytes outside ASCII as \x escapes, so the backslashes are doubled to search
    // for the escape text itself: ü is the UTF-8 pair c3 bc, ä is c3 a4.
    const std::string juergen = "J\\xc3\\xbcrgen Sch\\xc3\\xa4fer";
    EXPECT_FALSE(plain.has(juergen)) << plain.out;
    // Guards the comparison at the end: two empty lists would be equal and prove nothing.
    ASSERT_FALSE(storyLines(plain.out).empty()) << plain.out;

    const Outcome next = quorvane({kLetter, "--data", kAddresses, "--dump", "--script",
                                   script("state preview 1\nclick next\n")});
    ASSERT_EQ(next.status, 0) << next.err << next.out;
    EXPECT_TRUE(next.has("textField #previewRow value=\"2\"")) << next.out;
    EXPECT_TRUE(next.has(juergen)) << next.out;
    EXPECT_TRUE(next.has("20354 Hamburg")) << next.out;

    // A new process starts from the unfilled letter, so the script must turn the preview on and
    // move it before switching it off; otherwise there would be nothing to give back.
    const Outcome off = quorvane({kLetter, "--data", kAddresses, "--dump", "--script",
                                  script("state preview 1\nclick next\nstate preview 0\n")});
    ASSERT_EQ(off.status, 0) << off.err << off.out;
    EXPECT_FALSE(off.has(juergen)) << off.out;
    EXPECT_EQ(storyLines(off.out), storyLines(plain.out));
}

TEST_F(PaletteCommand, RunSettingsPrintsTheConfirmedRecord) {
    // The range 2-3 comes out as startNr 2 and copies 2, that is 3 - 2 + 1 records.
    const Outcome confirmed = quorvane({kLetter, "--data", kAddresses, "--call", "runSettings",
                                        "--script", script("text 5 2-3\nclick 1\n")});
    ASSERT_EQ(confirmed.status, 0) << confirmed.err << confirmed.out;
    EXPECT_TRUE(confirmed.has("call runSettings: {")) << confirmed.out;
    EXPECT_TRUE(confirmed.has("\"startNr\":2")) << confirmed.out;
    EXPECT_TRUE(confirmed.has("\"copies\":2")) << confirmed.out;
    EXPECT_TRUE(confirmed.has("\"numberOfRows\":20")) << confirmed.out;

    // A cancelled request is an answer and not a failure: the exit status is still 0, and the
    // output tells the two apart.
    const Outcome cancelled = quorvane({kLetter, "--data", kAddresses, "--call", "runSettings",
                                        "--script", script("key escape\n")});
    ASSERT_EQ(cancelled.status, 0) << cancelled.err << cancelled.out;
    EXPECT_TRUE(cancelled.has("call runSettings: cancelled")) << cancelled.out;
}

TEST_F(PaletteCommand, FailuresSayWhyAndExitOne) {
    // args leave out the verb, which the loop puts in; why is a part of the message expected on
    // standard error.
    const struct {
        const char* label;
        std::vector<std::string> args;
        const char* why;
    } cases[] = {
        {"no UI plug-in", {"--plugins", (dir / "none").string(), kLetter}, "no UI plug-in"},
        {"no document", {(dir / "gone.qvdoc").string()}, "cannot be opened"},
        {"a script that does not read", {kLetter, "--script", script("jump 3\n")}, "line 1"},
        {"a script step never used",
         {kLetter, "--script", script("alert 1\n")},
         "did not go as written"},
        {"an unknown request", {kLetter, "--call", "fly away"}, "no plug-in answers \"fly\""},
        {"a missing data file",
         {kLetter, "--data", (dir / "gone.csv").string()},
         "no such data file"},
        {"an item that is not there", {kLetter, "--select", "999999"}, "no item with UID"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        std::vector<std::string> args = c.args;
        // For --plugins the verb goes in at index 2, behind the option and its value: --plugins,
        // folder, palette, letter. In the other cases it goes in front.
        if (args.front() == "--plugins") {
            // A global option goes before the verb.
            args.insert(args.begin() + 2, "palette");
        } else {
            args.insert(args.begin(), "palette");
        }
        const Outcome failed = run(args);
        EXPECT_EQ(failed.status, 1) << failed.out;
        EXPECT_TRUE(failed.says(c.why)) << failed.err;
    }
}

TEST_F(PaletteCommand, TheToolRequestsAnswerOkOrCancelled) {
    // Item 29 is the letter's address frame, frame number 1: two columns and one row more.
    const Outcome copied =
        quorvane({kLetter, "--select", "29", "--call", "copyFrames", "--dump", "--script",
                  script("text 3 2\ntext 4 10\ntext 5 1\ntext 6 10\ntext 7 1\nclick 1\n")});
    ASSERT_EQ(copied.status, 0) << copied.err << copied.out;
    EXPECT_TRUE(copied.has("call copyFrames: ok")) << copied.out;
    // Two more columns and one more row make 3 by 2 frames. Less the original that is five copies,
    // numbered 2 to 6, so 7 must not appear.
    for (int n = 2; n <= 6; ++n) {
        EXPECT_TRUE(copied.has("<frameNum>" + std::to_string(n) + "</frameNum>")) << n;
    }
    EXPECT_FALSE(copied.has("<frameNum>7</frameNum>")) << copied.out;
    // 10 mm is 28.35 pt: the copies stand 10 mm right and 10 mm below the frame at (56, 140).
    EXPECT_TRUE(copied.has("bounds=[84.3464584350586,140,")) << copied.out;
    // The distances are steps from corner to corner, not gaps: the second column is at 56 + 2 x
    // 28.346 = 112.693, the new row at 140 + 28.346 = 168.346.
    EXPECT_TRUE(copied.has("bounds=[112.69291687011719,168.34645080566406,")) << copied.out;

    // From 8 to 12 in steps of 2, padded to three digits, gives 008, 010 and 012.
    const Outcome numbers =
        quorvane({kLetter, "--call", "createNumbers", "--pasteboard", "--script",
                  script("text 3 8\ntext 4 12\ntext 5 2\ntext 6 3\nclick 1\n")});
    ASSERT_EQ(numbers.status, 0) << numbers.err << numbers.out;
    EXPECT_TRUE(numbers.has("call createNumbers: ok")) << numbers.out;
    EXPECT_TRUE(numbers.out.ends_with("pasteboard:\n008\n010\n012\n")) << numbers.out;

    // The ok for the rule named "a b" is answered with a beep and stores nothing; cancel drops the
    // rule, and the last ok ends the request with an empty rule table.
    const Outcome rules =
        quorvane({kLetter, "--call", "rules", "--dump", "--script",
                  script("click add\ntext name a b\ntext contentOf Ort\nclick ok\nclick cancel\n"
                         "click ok\n")});
    ASSERT_EQ(rules.status, 0) << rules.err << rules.out;
    EXPECT_TRUE(rules.has("call rules: ok")) << rules.out;
    EXPECT_TRUE(rules.has("beep")) << rules.out;
    EXPECT_TRUE(rules.has("\"<Quorvane><Rules/></Quorvane>\"")) << "no rule stored";
}

TEST_F(PaletteCommand, ThePalettesButtonsAndMenuWorkFromTheScript) {
    const Outcome chosen =
        quorvane({kLetter, "--script", script("click choose\nopen " + kAddresses + "\n")});
    ASSERT_EQ(chosen.status, 0) << chosen.err << chosen.out;
    EXPECT_TRUE(chosen.has(kSevenColumns)) << chosen.out;

    const fs::path pasted = dir / "pasted.txt";
    std::ofstream(pasted) << "Kunde;Ort\nAnna;Rom\n";
    const Outcome clipboard =
        quorvane({kLetter, "--paste", pasted.string(), "--script", script("click clipboard\n")});
    ASSERT_EQ(clipboard.status, 0) << clipboard.err << clipboard.out;
    EXPECT_TRUE(clipboard.has(R"(rows=["Kunde", "Ort"])")) << clipboard.out;

    // Column indexes start at 0: in kSevenColumns Anrede is 0 and Ort is 5.
    const Outcome inserted = quorvane({kLetter, "--data", kAddresses, "--caret", "29:0", "--dump",
                                       "--script", script("doubleclick columns 5\n")});
    ASSERT_EQ(inserted.status, 0) << inserted.err << inserted.out;
    EXPECT_TRUE(inserted.has("<<Ort>>")) << inserted.out;

    const fs::path folder = dir / "list";
    fs::create_directories(folder);
    // As plain text b10 would sort before b9, because 1 comes before 9. The expected order, b9
    // first, shows that the digits are compared as numbers.
    std::ofstream(folder / "b10.pdf") << "x";
    std::ofstream(folder / "b9.pdf") << "x";
    const Outcome listed =
        quorvane({kLetter, "--pasteboard", "--script",
                  script("click menu\nmenu File list…\naccessory header ID\nopen " +
                         folder.string() + "\n")});
    ASSERT_EQ(listed.status, 0) << listed.err << listed.out;
    const std::string f = folder.string();
    EXPECT_TRUE(listed.out.ends_with("pasteboard:\nID\r" + f + "/b9.pdf\r" + f + "/b10.pdf\n"))
        << listed.out;
}

} // namespace
