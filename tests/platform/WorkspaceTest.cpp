/*
 * Checks how Workspace opens files and URLs, what it records about each request, and its tables of
 * extensions and applications. A real helper program takes the place of the opener in two tests;
 * it runs detached and writes its arguments to a file, which waitForFile polls for. Other tests
 * use an empty opener or one that cannot start, and look at the return value and the recorded
 * request instead.
 */
#include "platform/core/Workspace.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>
#include <thread>

#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
using Kind = plat::WorkspaceRequest::Kind;

const std::string kHelper = QV_BIN_DIR "/qvtest_proc_helper";

// Waits (with a limit) for the detached opener to write its file.
std::string waitForFile(const fs::path& path) {
    // A thousand rounds of 10 ms give the opener about ten seconds. After that a readable text is
    // returned, so the comparison in the caller fails with a clear message.
    for (int i = 0; i < 1000; ++i) {
        if (fs::exists(path)) {
            // The file can exist before its content is complete, so the writer gets another moment
            // before it is read.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return qvtest::readFile(path);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return "(nothing written)";
}

TEST(Workspace, OpenerReceivesTheAbsolutePathAsOneArgument) {
    const auto dir = qvtest::makeTempDir("ws");
    // The leading dash, spaces, semicolon and quotes would be taken for an option or split up if
    // the path went through a shell or an option parser.
    const auto file = dir / "-a file; 'x'.pdf";
    qvtest::writeFile(file, "x");
    const auto out = dir / "opener.out";
    plat::Workspace ws;
    ws.setOpener({kHelper, "write", out.string()});
    EXPECT_TRUE(ws.openFile(file.string(), "Preview", true));
    // The helper ends each argument with a NUL byte. One path and one NUL therefore prove that
    // exactly one argument arrived after the output path.
    EXPECT_EQ(waitForFile(out), file.string() + '\0');
    EXPECT_EQ(ws.frontApplication(), "Preview");
    // Stops the test when the count is wrong, because the next check indexes the list.
    ASSERT_EQ(ws.requests().size(), 1u);
    EXPECT_EQ(ws.requests()[0],
              (plat::WorkspaceRequest{Kind::kOpenFile, file.string(), "Preview", true, true}));
}

TEST(Workspace, RequestsAreRecordedWithTheirOutcome) {
    const auto dir = qvtest::makeTempDir("ws");
    const auto file = dir / "a.txt";
    qvtest::writeFile(file, "x");
    plat::Workspace ws;
    // With an empty opener command no program is needed, and valid requests still count as
    // successful.
    ws.setOpener({});
    const struct {
        const char* label;
        // The lambdas capture nothing and so convert to plain function pointers, which lets one
        // table cover calls with different signatures.
        bool (*call)(plat::Workspace&, const std::string&);
        std::string target;
        Kind kind;
        bool ok;
    } cases[] = {
        {"existing file",
         [](plat::Workspace& w, const std::string& t) { return w.openFile(t, "", false); },
         file.string(), Kind::kOpenFile, true},
        {"missing file",
         [](plat::Workspace& w, const std::string& t) { return w.openFile(t, "TextEdit", false); },
         (dir / "missing.txt").string(), Kind::kOpenFile, false},
        {"url", [](plat::Workspace& w, const std::string& t) { return w.openURL(t); },
         "https://example.org/a?b=c", Kind::kOpenURL, true},
        {"url without scheme",
         [](plat::Workspace& w, const std::string& t) { return w.openURL(t); }, "--help",
         Kind::kOpenURL, false},
        {"url with bad scheme",
         [](plat::Workspace& w, const std::string& t) { return w.openURL(t); }, "1x:abc",
         Kind::kOpenURL, false},
        {"select file", [](plat::Workspace& w, const std::string& t) { return w.selectFile(t); },
         file.string(), Kind::kSelectFile, true},
        {"select missing", [](plat::Workspace& w, const std::string& t) { return w.selectFile(t); },
         "", Kind::kSelectFile, false},
        {"launch unknown app",
         [](plat::Workspace& w, const std::string& t) { return w.launchApplication(t); },
         "Companion", Kind::kLaunchApplication, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Without this the requests of earlier cases would remain, and index 0 would not belong to
        // the current case.
        ws.clearRequestsForTesting();
        EXPECT_EQ(c.call(ws, c.target), c.ok);
        const auto requests = ws.requests();
        // Failed calls must leave a record too, so one request is expected whatever the outcome.
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].kind, c.kind);
        EXPECT_EQ(requests[0].target, c.target);
        EXPECT_EQ(requests[0].succeeded, c.ok);
    }
}

TEST(Workspace, SelectOpensTheParentFolder) {
    const auto dir = qvtest::makeTempDir("ws");
    const auto file = dir / "doc.pdf";
    qvtest::writeFile(file, "x");
    const auto out = dir / "opener.out";
    plat::Workspace ws;
    ws.setOpener({kHelper, "write", out.string()});
    EXPECT_TRUE(ws.selectFile(file.string()));
    // The opener gets the folder and not the file, although the recorded target of a selection is
    // the file itself, as the table test above shows.
    EXPECT_EQ(waitForFile(out), dir.string() + '\0');
}

TEST(Workspace, OpenerThatCannotStartFails) {
    const auto file = qvtest::makeTempDir("ws") / "a.txt";
    qvtest::writeFile(file, "x");
    plat::Workspace ws;
    // The file exists, so the failure can only come from starting the opener.
    ws.setOpener({"/nonexistent/opener"});
    EXPECT_FALSE(ws.openFile(file.string(), "", false));
    EXPECT_FALSE(ws.requests().at(0).succeeded);
}

TEST(Workspace, ExtensionAndApplicationTables) {
    plat::Workspace ws;
    // Registered in capitals and looked up in two other spellings: the case of an extension does
    // not matter.
    ws.registerExtension("PDF", "Preview");
    EXPECT_EQ(ws.applicationForExtension("pdf"), "Preview");
    EXPECT_EQ(ws.applicationForExtension("Pdf"), "Preview");
    EXPECT_FALSE(ws.applicationForExtension("qvdoc"));
    EXPECT_FALSE(ws.applicationForExtension(""));

    ws.registerApplication("com.example.sheets", "/Applications/Sheets.app");
    EXPECT_EQ(ws.installedApplicationPath("com.example.sheets"), "/Applications/Sheets.app");
    EXPECT_FALSE(ws.installedApplicationPath("com.example.none"));
    // The application is registered by identifier and path only, yet it can be launched as
    // "Sheets", the name of its bundle without ".app".
    EXPECT_TRUE(ws.launchApplication("Sheets"));

    // B is set before A on purpose. The list must keep the order in which the paths were reported
    // and not sort them.
    ws.setApplicationRunning("com.example.sheets", "/opt/B.app", true);
    ws.setApplicationRunning("com.example.sheets", "/opt/A.app", true);
    EXPECT_EQ(ws.runningApplicationPaths("com.example.sheets"),
              (std::vector<std::string>{"/opt/B.app", "/opt/A.app"}));
    // Only the named path is removed; the other running copy with the same identifier stays.
    ws.setApplicationRunning("com.example.sheets", "/opt/B.app", false);
    EXPECT_EQ(ws.runningApplicationPaths("com.example.sheets"),
              (std::vector<std::string>{"/opt/A.app"}));

    ws.activateApplication("Finder");
    EXPECT_EQ(ws.frontApplication(), "Finder");
}

} // namespace
