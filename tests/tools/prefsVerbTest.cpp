// qvtool prefs and qvtool popup-path.

#include "platform/core/childProcess.h"
#include "platform/core/standardFolders.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

// The status starts at -1, so a run that never started can't pass for either 0 or 1.
struct Outcome {
    int status = -1;
    std::string out;
    std::string err;
};

Outcome run(const std::vector<std::string>& args) {
    const auto done = plat::runProcess(kTool, args);
    if (!done) {
        // Records the failure without leaving the test, as ASSERT isn't possible in a function
        // that returns a value. The caller then goes on with an empty outcome.
        ADD_FAILURE() << "qvtool did not run";
        return {};
    }
    return {done->exitStatus, done->standardOutput, done->standardError};
}

TEST(PrefsVerb, StartUpFileIsSeededOnceAndWrittenOnlyWithSave) {
    // The test works out the path itself and compares it with what the tool prints. Both must
    // therefore see the same application support folder.
    const std::string file = plat::applicationSupportFolder() + "/Tessivar/qvhost/Quorvane.plist";
    // Makes the next run a first start. Removing a file that isn't there is no error.
    fs::remove(file);
    // Asking only for the path is already enough to create the file, and the comparison with the
    // seed below depends on this run.
    EXPECT_EQ(run({"prefs", "path"}).out, file + "\n");
    EXPECT_EQ(qvtest::readFile(fs::path(QV_SOURCE_DIR) / "resources/Prefs.plist"),
              qvtest::readFile(file))
        << "the first start copies the seed";
    EXPECT_EQ(run({"prefs", "dump"}).out, "{\n  \"pos\": \"400 400\",\n  \"visible\": 0\n}\n");

    struct Step {
        const char* label;
        std::vector<std::string> args;
        int status;
        std::string out;
    };
    // The order matters. Each step is a process of its own, so a value passes from one to the next
    // only through the file: visible stays 0 after the plain set and becomes 1 after the one with
    // --save.
    const Step steps[] = {
        {"get a number as text", {"prefs", "get", "visible"}, 0, "0\n"},
        {"set without --save", {"prefs", "set", "visible", "1"}, 0, ""},
        {"...is not written", {"prefs", "get", "visible"}, 0, "0\n"},
        {"set with --save", {"prefs", "set", "visible", "1", "--save"}, 0, ""},
        {"...is written", {"prefs", "get", "visible"}, 0, "1\n"},
        {"a default for a missing key", {"prefs", "get", "none", "dflt"}, 0, "dflt\n"},
        {"no value, no default", {"prefs", "get", "none"}, 1, ""},
        {"no dictionary on the path", {"prefs", "set", "a.b", "x", "--save"}, 1, ""},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.label);
        const Outcome r = run(step.args);
        EXPECT_EQ(r.status, step.status) << r.err;
        EXPECT_EQ(r.out, step.out);
    }
    // The second start leaves the file as the previous run left it.
    EXPECT_EQ(run({"prefs", "get", "visible"}).out, "1\n");
}

// A file that can't be parsed is never replaced, not even with --save. The set ends with status 1
// and a message, while a later get still answers.
TEST(PrefsVerb, ACorruptFileStaysByteIdentical) {
    const fs::path file = qvtest::makeTempDir("corrupt") / "p.plist";
    qvtest::writeFile(file, "not a property list");
    const Outcome set = run({"prefs", "--file", file.string(), "set", "visible", "1", "--save"});
    EXPECT_EQ(set.status, 1);
    EXPECT_NE(set.err.find("not read; defaults used, file left unchanged"), std::string::npos)
        << set.err;
    EXPECT_EQ(run({"prefs", "--file", file.string(), "get", "visible", "0"}).out, "0\n");
    // Checked after both runs, so neither the failed save nor the get may have touched the file.
    EXPECT_EQ(qvtest::readFile(file), "not a property list");
}

TEST(PrefsVerb, ASaveIntoAFileThatIsAFolderFails) {
    const fs::path dir = qvtest::makeTempDir("nofolder");
    // The parent in the path used below is a regular file, so p.plist can't be created under it.
    qvtest::writeFile(dir / "plain", "x");
    const Outcome r =
        run({"prefs", "--file", (dir / "plain" / "p.plist").string(), "set", "k", "v", "--save"});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("not saved"), std::string::npos) << r.err;
}

TEST(PopupPathVerb, ItemsAndPathsAsJson) {
    // The items run from the file name up to the topmost folder, and the number says how many
    // levels to go up. For /jobs/spring/data/list.txt, 1 gives /jobs/spring/data and no number
    // gives the full path. With 9, more than the four parts of /a/b/a/f.txt, the result is the
    // root. The folder name "a" occurs twice there and is listed twice.
    const struct {
        std::vector<std::string> args;
        std::string out;
    } cases[] = {
        {{"popup-path", "/jobs/spring/data/list.txt", "1"},
         R"({"items":["list.txt","data","spring","jobs"],"path":"/jobs/spring/data"})"
         "\n"},
        {{"popup-path", "/jobs/spring/data/list.txt"},
         R"({"items":["list.txt","data","spring","jobs"],"path":"/jobs/spring/data/list.txt"})"
         "\n"},
        {{"popup-path", "/a/b/a/f.txt", "9"},
         R"({"items":["f.txt","a","b","a"],"path":"/"})"
         "\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args[1]);
        const Outcome r = run(c.args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, c.out);
    }
    EXPECT_EQ(run({"popup-path"}).status, 1);
    // A level that isn't a number is refused, as is a call with no path.
    EXPECT_EQ(run({"popup-path", "/a", "x"}).status, 1);
}

} // namespace
