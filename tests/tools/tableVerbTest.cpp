// qvtool table, run as a developer runs it.

#include "platform/core/childProcess.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

// Starts the built qvtool as a child process and checks its exit status, standard output and, for
// some failures, its error text, so argument parsing, readers and writers are tested together. The
// tests share the tool's path but no data: each makes its own temporary folder and writes the
// small input files it needs. Input reaches the tool as a path argument, or through runWithInput
// as standard input. Expected output is compared as whole text, so key order, indentation and the
// final newline all count. A refused run must exit with 1 and leave standard output empty.
const std::string kTool = std::string(QV_BIN_DIR) + "/qvtool";

TEST(TableVerb, PrintsColumnsRecordsAndMismatch) {
    const auto dir = qvtest::makeTempDir();
    const auto path = (dir / "data.csv").string();
    // The input starts with a UTF-8 byte order mark, which must not end up in the first column
    // name. It separates with semicolons, has the column Name twice, and its last row has one
    // field for three columns.
    qvtest::writeFile(path, "\xEF\xBB\xBFName;Ort;Name\n\"M\xC3\xBCller\";K\xC3\xB6ln;B\nx\n");
    const auto done = plat::runProcess(kTool, {"table", path, "--sheet", "S"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0);
    // A record holds one value per name, so the later of two equal columns wins: B replaces
    // Müller. In the short row the missing third field counts as empty and replaces x in the same
    // way, and that row also sets numColsMismatch. Both columns named Name still appear in the
    // column list.
    EXPECT_EQ(done->standardOutput, R"({
  "columns": [
    "Name",
    "Ort",
    "Name"
  ],
  "records": [
    {
      "Name": "B",
      "Ort": "Köln"
    },
    {
      "Name": "",
      "Ort": ""
    }
  ],
  "numColsMismatch": true,
  "sheet": "S"
}
)");
}

TEST(TableVerb, CountPrintsOnlyColumnsAndRecordCount) {
    const auto dir = qvtest::makeTempDir();
    const auto path = (dir / "data.csv").string();
    // The quoted comma belongs to the field, so the first row has two fields and not three.
    qvtest::writeFile(path, "Name,Ort\n\"a,b\",K\xC3\xB6ln\nc,d\n");
    const auto done = plat::runProcess(kTool, {"table", path, "--count"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0);
    EXPECT_EQ(done->standardOutput, R"({
  "columns": [
    "Name",
    "Ort"
  ],
  "records": 2
}
)");
    // A count is a summary and not a table, so asking for a writer as well is refused and not
    // ignored.
    const auto refused = plat::runProcess(kTool, {"table", path, "--count", "--write", "json"});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->exitStatus, 1);
    EXPECT_TRUE(refused->standardOutput.empty());
}

TEST(TableVerb, FailsCleanly) {
    const auto dir = qvtest::makeTempDir();
    // In order: a path that does not exist, no path at all, --sheet without its value, and a
    // folder in place of a file.
    const std::vector<std::vector<std::string>> cases = {
        {"table", (dir / "missing.csv").string()},
        {"table"},
        {"table", (dir / "x.csv").string(), "--sheet"},
        {"table", dir.string()},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.size());
        const auto done = plat::runProcess(kTool, args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 1);
        EXPECT_TRUE(done->standardOutput.empty());
    }
}

TEST(TableVerb, AFileThatCannotBeReadIsAnError) {
    // Permission bits do not stop root from reading, so as root the run would succeed and the test
    // would fail for no good reason.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const auto dir = qvtest::makeTempDir();
    const auto path = dir / "locked.csv";
    qvtest::writeFile(path, "a,b\n1,2\n");
    // Replaces the whole mode, the owner's read bit included. The file can still be found, because
    // looking it up needs rights on the folder alone, so the tool gets past its existence check
    // and fails on opening.
    std::filesystem::permissions(path, std::filesystem::perms::none);
    const auto done = plat::runProcess(kTool, {"table", path.string()});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 1);
    EXPECT_TRUE(done->standardOutput.empty());
    EXPECT_NE(done->standardError.find("cannot read"), std::string::npos);
}

// Runs qvtool with the file as its standard input (the paths are arguments, never shell text).
std::optional<plat::ProcessResult> runWithInput(const std::string& inputPath,
                                                const std::vector<std::string>& args) {
    // After the script text, sh takes the next argument as $0 and the rest as $1 onwards. So $0 is
    // the tool, $1 the input file, which shift removes, and "$@" what is left for the tool. exec
    // replaces the shell, so the exit status is the tool's own.
    std::vector<std::string> shellArgs = {"-c", "f=$1; shift; exec \"$0\" \"$@\" < \"$f\"", kTool,
                                          inputPath};
    shellArgs.insert(shellArgs.end(), args.begin(), args.end());
    return plat::runProcess("/bin/sh", shellArgs);
}

TEST(TableVerb, OtherReadersAndWriters) {
    const auto dir = qvtest::makeTempDir();
    const auto xml = (dir / "rows.xml").string();
    // Neither output has a record for the first r element: its values A and B appear nowhere. The
    // columns are the attribute names, in the order a, b although this element writes b first.
    qvtest::writeFile(xml, "<t><r b=\"B\" a=\"A\"/><r a=\"1\" b=\"x&quot;y\"/></t>");
    // The name ends in .txt, so it is --reader that selects JSON here, not the extension.
    const auto json = (dir / "rows.txt").string();
    // Here too the first object gives no row. In the others false becomes the text "false", and
    // both a null value and a missing key become an empty string.
    qvtest::writeFile(json, R"([{"n": 0, "f": 0}, {"n": 2.5, "f": false}, {"n": null}])");
    struct Case {
        const char* label;
        std::vector<std::string> args;
        std::string out;
    };
    // The options come in different orders on purpose: --write may stand before or after --reader.
    // The last case reads XML with the JSON reader, which is no error: the status is 0 and the
    // output is empty.
    const Case cases[] = {
        {"xml", {"table", xml, "--reader", "xml"}, R"({
  "columns": [
    "a",
    "b"
  ],
  "records": [
    {
      "a": "1",
      "b": "x\"y"
    }
  ],
  "numColsMismatch": false
}
)"},
        {"json, its writer",
         {"table", json, "--reader", "json", "--write", "json"},
         "[\n  [\n    \"f\",\n    \"n\"\n  ],\n  [\n    \"false\",\n    \"2.5\"\n  ],\n  [\n"
         "    \"\",\n    \"\"\n  ]\n]\n"},
        {"strings, one JSON line each",
         {"table", xml, "--write", "strings", "--reader", "xml"},
         "[\"a\",\"b\"]\n[\"1\",\"x\\\"y\"]\n"},
        {"xml as json: nothing", {"table", xml, "--reader", "json", "--write", "strings"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const auto done = plat::runProcess(kTool, c.args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 0) << done->standardError;
        EXPECT_EQ(done->standardOutput, c.out);
    }
}

TEST(TableVerb, PasteboardFromStandardInput) {
    const auto dir = qvtest::makeTempDir();
    const auto csv = (dir / "in.csv").string();
    qvtest::writeFile(csv, "Name;Ort\nM\xC3\xBCller;K\xC3\xB6ln\nSchmidt;Bonn\n");
    // No file name is given, so the separator has to be found from the text itself, here a
    // semicolon.
    auto done = runWithInput(csv, {"table", "--pasteboard", "--write", "strings"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0) << done->standardError;
    EXPECT_EQ(done->standardOutput,
              "[\"Name\",\"Ort\"]\n[\"M\xC3\xBCller\",\"K\xC3\xB6ln\"]\n[\"Schmidt\",\"Bonn\"]\n");

    const auto kv = (dir / "kv.txt").string();
    // Each line is a key, a tab and a value. The keys come out sorted, a before b, and serve as
    // the columns too, while records stays empty.
    qvtest::writeFile(kv, "b\t2\na\t1\n");
    done = runWithInput(kv, {"table", "--pasteboard", "--key-value"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 0) << done->standardError;
    EXPECT_EQ(done->standardOutput, R"({
  "columns": [
    "a",
    "b"
  ],
  "records": [],
  "numColsMismatch": false,
  "keyValues": {
    "a": "1",
    "b": "2"
  }
}
)");

    const auto empty = (dir / "empty.txt").string();
    // Empty input is an error with a message, not an empty table.
    qvtest::writeFile(empty, "");
    done = runWithInput(empty, {"table", "--pasteboard"});
    ASSERT_TRUE(done);
    EXPECT_EQ(done->exitStatus, 1);
    EXPECT_TRUE(done->standardOutput.empty());
    EXPECT_NE(done->standardError.find("no table"), std::string::npos);
}

TEST(TableVerb, RefusesOptionsThatDoNotGoTogether) {
    const auto dir = qvtest::makeTempDir();
    const auto path = (dir / "x.xml").string();
    // The file has to exist, so that the cases using it cannot fail merely because the path is
    // missing.
    qvtest::writeFile(path, "<t/>");
    // --sheet is refused with the XML reader, --key-value without --pasteboard, and --pasteboard
    // together with a path. The last case shows that a missing file is also reported when the
    // reader is named.
    const std::vector<std::vector<std::string>> cases = {
        {"table", path, "--reader", "csv"},
        {"table", path, "--reader"},
        {"table", path, "--write", "xml"},
        {"table", path, "--reader", "xml", "--sheet", "S"},
        {"table", path, "--key-value"},
        {"table", path, "--pasteboard"},
        {"table", (dir / "missing.xml").string(), "--reader", "xml"},
    };
    for (const auto& args : cases) {
        SCOPED_TRACE(args.back());
        const auto done = plat::runProcess(kTool, args);
        ASSERT_TRUE(done);
        EXPECT_EQ(done->exitStatus, 1);
        EXPECT_TRUE(done->standardOutput.empty());
    }
}

} // namespace
