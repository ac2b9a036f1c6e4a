/*
 * Runs the process, workspace, pasteboard and message-port helpers and checks what they return and
 * what they leave behind in the platform layer. Workspace::shared(), Pasteboard::general() and the
 * current Driver are shared objects that outlive a single test, so tests clear requests or
 * contents first, or compare with a count taken beforehand. Failures are expected as empty
 * optionals, false or nil, not as exceptions.
 */
#include "foundation/messagePorts.h"
#include "foundation/pasteboardUtils.h"
#include "foundation/processUtils.h"
#include "foundation/workspaceUtils.h"
#include "platform/core/Workspace.h"
#include "platform/ui/Driver.h"

#include <atomic>
#include <filesystem>
#include <gtest/gtest.h>

#include "support/TestEnvironment.h"

namespace {

namespace fs = std::filesystem;
const std::string kHelper = QV_BIN_DIR "/qvtest_proc_helper";

TEST(Processes, DataWithShellScriptReturnsStandardOutputOnly) {
    int status = -1;
    // The output must be read while the child is still running: 1048576 bytes are far more than a
    // pipe usually holds, so waiting for the exit first would block both sides.
    const auto data = qv::dataWithShellScript(kHelper, {"flood", "1048576", "5000"}, &status);
    ASSERT_TRUE(data);
    EXPECT_EQ(data->size(), 1048576u);
    EXPECT_EQ(status, 0);
    // A program that cannot be started gives no data at all, whereas one that starts and exits
    // with 3 gives present but empty data and its code in status.
    EXPECT_FALSE(qv::dataWithShellScript("/nonexistent/barcode", {"-e", "13"}));
    const auto failed = qv::dataWithShellScript(kHelper, {"exit", "3"}, &status);
    ASSERT_TRUE(failed);
    EXPECT_TRUE(failed->empty());
    EXPECT_EQ(status, 3);
}

TEST(Processes, ProcessOperationsReturnsWhenAllHaveRun) {
    std::atomic<int> sum{0};
    std::vector<std::function<void()>> ops;
    for (int i = 1; i <= 50; ++i) {
        // The closure refers to sum but has its own copy of i, and relies on processOperations not
        // returning while an operation still runs. The sum is atomic so that operations may
        // overlap; 1 to 50 add up to 50 * 51 / 2 = 1275.
        ops.emplace_back([&sum, i] { sum += i; });
    }
    qv::processOperations(ops);
    EXPECT_EQ(sum.load(), 1275);
}

TEST(Processes, OpenDocChoosesTheApplication) {
    auto& ws = plat::Workspace::shared();
    ws.setOpener({});
    ws.registerExtension("txt", "Gedit");
    const auto dir = qvtest::makeTempDir("open");
    qvtest::writeFile(dir / "a.xyz", "x");
    qvtest::writeFile(dir / "b.txt", "x");
    const struct {
        const char* label;
        fs::path path;
        std::string app;
    } cases[] = {
        {"folder", dir, "Finder"},
        {"unregistered extension falls back to txt", dir / "a.xyz", "Gedit"},
        {"registered", dir / "b.txt", "Gedit"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Emptied for each case so that the single request at index 0 belongs to this path.
        ws.clearRequestsForTesting();
        EXPECT_TRUE(qv::openDocWithPath(c.path.string()));
        ASSERT_EQ(ws.requests().size(), 1u);
        EXPECT_EQ(ws.requests()[0].application, c.app);
        EXPECT_TRUE(ws.requests()[0].activate);
        EXPECT_EQ(ws.frontApplication(), c.app);
    }
    EXPECT_EQ(qv::appNameForFileExtension("pdf", "none", "TextEdit"), "TextEdit");
    EXPECT_FALSE(qv::openDocWithPath((dir / "missing.pdf").string()));
}

TEST(Processes, AppPathPrefersARunningApplication) {
    auto& ws = plat::Workspace::shared();
    // Needs the id to be unknown to the shared workspace. The steps then build on each other: a
    // registered path, and a running copy elsewhere that wins over it.
    EXPECT_FALSE(qv::appPathForBundleID("com.example.calc"));
    ws.registerApplication("com.example.calc", "/opt/Calc.app");
    EXPECT_EQ(qv::appPathForBundleID("com.example.calc"), "/opt/Calc.app");
    ws.setApplicationRunning("com.example.calc", "/home/Calc.app", true);
    EXPECT_EQ(qv::appPathForBundleID("com.example.calc"), "/home/Calc.app");
}

TEST(Processes, GeneralPasteboardText) {
    auto pb = plat::Pasteboard::general();
    pb->clearContents();
    EXPECT_EQ(qv::stringFromPasteboard("default"), "default");
    pb->setData({1, 2}, plat::Pasteboard::kPNGType);
    EXPECT_EQ(qv::stringFromPasteboard("default"), "default");

    // The transcript may already hold beeps, so they are counted from here: the empty and the null
    // text beep once each and leave the earlier text in place.
    const auto beeps = plat::Driver::current().transcript().beepCount();
    qv::copyToPasteboard("%d\n%d\n", 1, 2);
    EXPECT_EQ(qv::stringFromPasteboard(""), "1\n2\n");
    qv::copyToPasteboard("");
    qv::copyToPasteboard(nullptr);
    EXPECT_EQ(plat::Driver::current().transcript().beepCount(), beeps + 2);
    EXPECT_EQ(qv::stringFromPasteboard(""), "1\n2\n");

    EXPECT_FALSE(qv::pathFromPasteboard(pb));
    pb->setFileNames({"/x/first.csv", "/x/second.csv"});
    EXPECT_EQ(qv::pathFromPasteboard(pb), "/x/first.csv");
    EXPECT_FALSE(qv::pathFromPasteboard(nullptr));
}

TEST(Processes, OpenInTextEditor) {
    auto& ws = plat::Workspace::shared();
    ws.setOpener({});
    ws.clearRequestsForTesting();
    EXPECT_FALSE(qv::openInTextEditor(std::string("report"))); // no companion installed
    // The call answers false, yet the text is still handed over through the pasteboard.
    EXPECT_EQ(plat::Pasteboard::general()->string(), "report");
    const auto path = qvtest::makeTempDir("edit") / "out.txt";
    EXPECT_TRUE(qv::openInTextEditor(std::string("\xC3\xA4 text"), path.string()));
    EXPECT_EQ(qvtest::readFile(path), "\xC3\xA4 text");
    EXPECT_EQ(ws.requests().back().application, "TextEdit");
    // Neither byte can occur in UTF-8. In Mac Roman 0xFF is U+02C7 and 0xFE is U+02DB, which are
    // CB 87 and CB 9B in UTF-8.
    EXPECT_FALSE(qv::openInTextEditor(plat::Value::Data{0xFF, 0xFE}));
    // Bytes that are no UTF-8 arrive in the guessed encoding (Mac Roman here).
    EXPECT_EQ(plat::Pasteboard::general()->string(), "\xCB\x87\xCB\x9B");
}

TEST(Processes, MessagePortRoundTrip) {
    // The reply is the request with the id added as one digit, so "abc4" shows that both arrived;
    // '0' + id is a digit for ids 0 to 9.
    qv::setupMessagePort(
        "com.example.qvport",
        [](std::int32_t id, const plat::Value::Data& d) -> std::optional<plat::Value::Data> {
            plat::Value::Data reply(d);
            reply.push_back(static_cast<std::uint8_t>('0' + id));
            return reply;
        });
    EXPECT_EQ(qv::stringWithPortRequest("com.example.qvport", 4, "abc"), "abc4");
    EXPECT_FALSE(qv::stringWithPortRequest("com.example.unregistered", 4, "abc"));
    EXPECT_FALSE(qv::messagePortCallback(nullptr, 1, {}));
}

TEST(Processes, DictionaryPortRequest) {
    // The port echoes the request, so the reply is the property list that was sent.
    qv::setupMessagePort(
        "com.example.qvdict",
        [](std::int32_t, const plat::Value::Data& d) -> std::optional<plat::Value::Data> {
            return d;
        });
    plat::Value dict = plat::Value::dictionary();
    dict.set("rows", plat::Value(std::int64_t{3}));
    dict.set("path", plat::Value("/tmp/a b.pdf"));
    EXPECT_EQ(qv::dictWithPortRequest("com.example.qvdict", 1, dict), dict);
    // Failures come back as a nil Value here, not as an empty optional as with
    // stringWithPortRequest.
    EXPECT_TRUE(qv::dictWithPortRequest("com.example.unregistered", 1, dict).isNil());

    // A nil inside an array has no property-list form.
    plat::Value withNil = plat::Value::dictionary();
    withNil.set("x", plat::Value::array({plat::Value()}));
    EXPECT_TRUE(qv::dictWithPortRequest("com.example.qvdict", 1, withNil).isNil());

    qv::setupMessagePort(
        "com.example.qvjunk",
        [](std::int32_t, const plat::Value::Data&) -> std::optional<plat::Value::Data> {
            return plat::Value::Data{'n', 'o', 'p', 'e'};
        });
    EXPECT_TRUE(qv::dictWithPortRequest("com.example.qvjunk", 1, dict).isNil());
}

} // namespace
