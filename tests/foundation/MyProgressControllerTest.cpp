/*
 * Drives a progress window through its modal session: beginSession(), then repeated step calls,
 * then endSession(). A step returns 0 to go on and 2 to stop, and state() keeps 0 while running, 1
 * when a load finished and 2 when it was cancelled or failed. The same controller receives URL
 * loading callbacks, collecting data and moving the bar. The tests steer it with a scripted
 * driver, a fixed clock and a loopback HTTP server; clicks and keys have to be queued before the
 * step or load that is to meet them.
 */
#include "foundation/MyProgressController.h"

#include "foundation/log.h"
#include "foundation/strings.h"
#include "helpers/DialogFixture.h"
#include "platform/core/wallClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/Nib.h"
#include "platform/ui/Panel.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"
#include "platform/ui/keyEvents.h"
#include "support/LoopbackServer.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <memory>
#include <string>

namespace {

using qv::MyProgressController;

// A nib with both pairs of bars and labels.
const char* kTwoBarsNib = R"(<nib version="1">
  <panel outlet="window" title="Two">
    <textField tag="4" outlet="progressLabel"/>
    <progressIndicator tag="3" outlet="progressBar" min="0" max="1"/>
    <textField tag="6" outlet="progressLabel2"/>
    <progressIndicator tag="5" outlet="progressBar2" min="0" max="1"/>
    <button tag="2" title="cancel" action="doCancelBtn:" keyEquivalent="escape"/>
  </panel>
</nib>)";

// Adds to the dialog fixture the shipped Progress2 nib, a clock that stands still and one
// translated string.
class ProgressControllerTest : public DialogFixture {
protected:
    void SetUp() override {
        DialogFixture::SetUp();
        std::filesystem::copy_file(std::filesystem::path(QV_SOURCE_DIR) /
                                       "resources/nibs/Progress2.nib",
                                   bundleDir / "Resources/Progress2.nib");
        // Redrawing depends on the time elapsed, so the clock moves only when a test sets it.
        plat::setSecondsSince1970ForTesting(1000);
        qv::gStrings = plat::Value::dictionary({{"merging", plat::Value("Merging records")}});
    }
    // Gives back the real clock and empties the global strings before the base class cleans up.
    void TearDown() override {
        plat::setSecondsSince1970ForTesting(std::nullopt);
        qv::gStrings = plat::Value();
        DialogFixture::TearDown();
    }
    // Reads what the bar shows, which may lag behind value(), the count of steps.
    static double bar(const MyProgressController& c) { return c.progressBar()->doubleValue(); }
};

TEST_F(ProgressControllerTest, NothingRunsBeforeTheModalRun) {
    const auto c = MyProgressController::progressController();
    ASSERT_TRUE(c->window());
    const struct {
        const char* label;
        std::function<std::int64_t()> step;
    } steps[] = {
        {"runSessionAndIncrement", [&] { return c->runSessionAndIncrement("merging"); }},
        {"runSession with a label", [&] { return c->runSession(qv::Text("merging")); }},
        {"runSession", [&] { return c->runSession(); }},
        {"runSessionWithValue", [&] { return c->runSessionWithValue(0.5); }},
        {"runSession2", [&] { return c->runSession2(); }},
        {"runSession2 with a label", [&] { return c->runSession2(qv::Text("x")); }},
    };
    // Each kind of step answers 2 without a session, yet the count, the bar and state() keep their
    // 0, so the refusal is not recorded as a cancel.
    for (const auto& s : steps) {
        SCOPED_TRACE(s.label);
        EXPECT_EQ(s.step(), 2);
        EXPECT_EQ(c->value(), 0);
        EXPECT_EQ(bar(*c), 0);
        EXPECT_EQ(c->state(), 0);
    }
    c->endSession(); // nothing to end
    EXPECT_EQ(c->session(), nullptr);
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
    // Has to be announced before the call, since the alert comes up while the function is trying
    // to load the nib.
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib");
    EXPECT_EQ(qv::dataWithURLRequest(plat::URLRequest::requestWithURL("file:///etc/hostname"),
                                     qv::Text("x"), "Missing"),
              std::nullopt); // no window, no run: nil at once
}

TEST_F(ProgressControllerTest, AMissingNibStopsTheCallerAtItsFirstStep) {
    driver->expectAlert(plat::AlertButton::kFirst, "Error loading nib");
    // A controller is returned even without its nib; it just has no window.
    const auto c = MyProgressController::progressController("Missing");
    EXPECT_EQ(c->window(), nullptr);
    // A caller that ignores this null still stops, because its first step answers 2.
    EXPECT_EQ(c->beginSession(), nullptr);
    EXPECT_EQ(c->runSessionAndIncrement("merging"), 2);
    EXPECT_EQ(c->title(), "");
    c->endSession();
}

TEST_F(ProgressControllerTest, TheBarIsRedrawnAtMostEveryTwoTenthsOfASecond) {
    const auto c = MyProgressController::progressController();
    // With a maximum of 10, each step is worth 0.1 of the bar.
    c->setMaxValue(10);
    ASSERT_TRUE(c->beginSession());
    EXPECT_TRUE(plat::Application::shared().isRunningModal());
    // Times a binary fraction apart, so no step lies on the 0.2 s line by rounding.
    const struct {
        // The interval runs from the last redraw, not the last step. After the draw at 1024.0, the
        // step at 1024.1875 is too early, and 1024.25 draws the four steps made so far as 0.4. The
        // next draws come at 1024.5 with seven steps and at 1024.75 with ten.
        double clock;
        double bar; // after the step
    } steps[] = {
        {1024.0, 0.1},    {1024.125, 0.1}, {1024.1875, 0.1}, {1024.25, 0.4},  {1024.375, 0.4},
        {1024.4375, 0.4}, {1024.5, 0.7},   {1024.5, 0.7},    {1024.625, 0.7}, {1024.75, 1.0},
    };
    double value = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.clock);
        plat::setSecondsSince1970ForTesting(s.clock);
        EXPECT_EQ(c->runSessionAndIncrement("merging"), 0);
        value += 1;
        EXPECT_EQ(c->value(), value);
        EXPECT_DOUBLE_EQ(bar(*c), s.bar);
    }
    // Steps that were too early did not move this time; it belongs to the last redraw.
    EXPECT_DOUBLE_EQ(c->lastUpdate(), 1024.75);
    // A label that is a key is shown translated, any other text unchanged.
    EXPECT_EQ(c->progressLabel()->stringValue(), "Merging records");
    // The clock still stands at 1024.75, so the new label appears without waiting for the interval
    // that holds back the bar.
    c->runSession(qv::Text("Record 7"));
    EXPECT_EQ(c->progressLabel()->stringValue(), "Record 7");
    c->endSession();
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
    EXPECT_FALSE(c->window()->isVisible());
}

TEST_F(ProgressControllerTest, MaxValueZeroLeavesTheBarAlone) {
    const auto c = MyProgressController::progressController();
    c->beginSession();
    // The value goes straight to the bar, with no division by the maximum, which is 0 here.
    EXPECT_EQ(c->runSessionWithValue(0.5), 0);
    EXPECT_EQ(c->runSession(), 0);
    // Taken from the bar's 0.5 with the fraction cut off.
    EXPECT_EQ(c->integerValue(), 0);
    EXPECT_DOUBLE_EQ(bar(*c), 0.5);
    c->setMaxValue(4);
    EXPECT_DOUBLE_EQ(bar(*c), 0.5); // the maximum alone redraws nothing
    plat::setSecondsSince1970ForTesting(1001);
    // A second has passed since the fixture's time, so a redraw is due, and 2 of 4 gives 0.5.
    c->setValue(2);
    EXPECT_DOUBLE_EQ(bar(*c), 0.5);
    c->endSession();
}

TEST_F(ProgressControllerTest, CancelPressedDuringAStep) {
    const auto c = MyProgressController::progressController();
    c->beginSession();
    EXPECT_EQ(c->runSession(), 0);
    // Queued now and played while the next step runs the session, so that very step already
    // returns 2.
    driver->click(2); // the person presses Cancel while the next step runs
    EXPECT_EQ(c->runSessionAndIncrement("merging"), 2);
    EXPECT_EQ(c->state(), 2);
    EXPECT_EQ(c->runSession(), 2); // it stays so
    // A cancel does not end the modal run by itself; the caller still has to close the session.
    c->endSession();
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
}

TEST_F(ProgressControllerTest, EscapeAlsoCancels) {
    const auto c = MyProgressController::progressController2();
    c->beginSession();
    // No click is queued, so the key alone must bring about the 2.
    driver->pressKey(std::string(plat::kEscapeKey));
    EXPECT_EQ(c->runSession(), 2);
    c->endSession();
}

TEST_F(ProgressControllerTest, SecondBarAndLabel) {
    // The nib has to be in place before the controller looks it up by name.
    writeNib("Two", kTwoBarsNib);
    const auto two = MyProgressController::progressController("Two");
    // One step of four puts the second bar at 0.25, while the first counter and label stay
    // untouched.
    two->setMaxValue2(4);
    two->beginSession();
    EXPECT_EQ(two->runSession2(qv::Text("second")), 0);
    EXPECT_EQ(two->value(), 0);
    EXPECT_EQ(two->value2(), 1);
    EXPECT_DOUBLE_EQ(two->progressBar2()->doubleValue(), 0.25);
    EXPECT_EQ(two->progressLabel2()->stringValue(), "second");
    EXPECT_EQ(two->progressLabel()->stringValue(), "");
    two->endSession();

    // Without a second pair: the first bar counts and the first label shows the text.
    const auto one = MyProgressController::progressController();
    one->beginSession();
    EXPECT_EQ(one->runSession2(qv::Text("second")), 0);
    EXPECT_EQ(one->value(), 1);
    EXPECT_EQ(one->value2(), 0);
    EXPECT_EQ(one->progressLabel()->stringValue(), "second");
    // A nil label clears the field and does not keep the previous text.
    one->setLabel(std::nullopt);
    EXPECT_EQ(one->progressLabel()->stringValue(), "");
    one->endSession();
}

TEST_F(ProgressControllerTest, TitleAndIntegerValue) {
    const auto c = MyProgressController::progressController();
    c->setTitle("Export");
    EXPECT_EQ(c->title(), "Export");
    EXPECT_EQ(c->window()->title(), "Export");
    c->beginSession();
    // Cut off, not rounded: 0.99 gives 0, and 7.9 below gives 7.
    c->runSessionWithValue(0.99);
    EXPECT_EQ(c->integerValue(), 0);
    // The nib's bar ends at 1, so its own maximum is raised before 7.9 is shown.
    c->progressBar()->setMaxValue(10);
    c->runSessionWithValue(7.9);
    EXPECT_EQ(c->integerValue(), 7);
    c->endSession();
}

TEST_F(ProgressControllerTest, AnAbortedModalRunCountsAsCancelled) {
    const auto c = MyProgressController::progressController();
    c->beginSession();
    // Ends the run without the Cancel button; the next step must notice it and record 2, and
    // endSession() must still work afterwards.
    plat::Application::shared().abortModal(); // the run ends from outside
    EXPECT_EQ(c->runSession(), 2);
    EXPECT_EQ(c->state(), 2);
    c->endSession();
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
}

TEST_F(ProgressControllerTest, ConnectionDelegate) {
    qv::setLogging(true, true);
    std::vector<std::string> lines;
    qv::setLogEchoSinkForTesting([&](std::string_view l) { lines.emplace_back(l); });
    // No session is begun here: the callbacks are called directly and work on the bar and the data
    // alone.
    const auto c = MyProgressController::progressController();
    const auto bar = c->progressBar();

    plat::URLResponse unknown;
    // A length of 0 is treated as unknown, so the bar becomes indeterminate and shows no share.
    unknown.expectedContentLength = 0;
    c->connectionDidReceiveResponse(unknown);
    EXPECT_TRUE(bar->isIndeterminate());
    plat::URLResponse known;
    known.expectedContentLength = 6;
    c->connectionDidReceiveResponse(known);
    EXPECT_EQ(bar->maxValue(), 6);

    c->connectionDidReceiveData({'a', 'b'});
    // Pieces are appended in order and the bar shows the bytes received so far, 4 of the announced
    // 6.
    c->connectionDidReceiveData({'c', 'd'});
    EXPECT_EQ(c->data(), (plat::Value::Data{'a', 'b', 'c', 'd'}));
    EXPECT_EQ(bar->doubleValue(), 4);
    // Finishing sets state 1 although two announced bytes never came; the delegate does not
    // compare the lengths.
    c->connectionDidFinishLoading();
    EXPECT_EQ(c->state(), 1);
    EXPECT_NE(std::find_if(lines.begin(), lines.end(),
                           [](const std::string& l) {
                               return l.find("connectionDidFinishLoading: 4") != std::string::npos;
                           }),
              lines.end());

    // A server trust challenge is left to the system's default handling.
    const plat::URLSessionDelegate::AuthenticationChallenge trust{"ServerTrust", "host", 0};
    EXPECT_EQ(c->connectionWillSendRequestForAuthenticationChallenge(trust),
              plat::URLSessionDelegate::ChallengeDisposition::kPerformDefaultHandling);
    EXPECT_TRUE(c->connectionCanAuthenticateAgainstProtectionSpace());

    // An error after the finish still wins: the state goes from 1 to 2 and the collected data is
    // dropped.
    c->connectionDidFailWithError(plat::URLError{plat::URLError::kTimedOut, "timed out"});
    EXPECT_EQ(c->state(), 2);
    EXPECT_EQ(c->data(), std::nullopt);
    const auto ok = MyProgressController::progressController();
    // Without an error object the call counts as a normal end, hence state 1.
    ok->connectionDidFailWithError(std::nullopt);
    EXPECT_EQ(ok->state(), 1);
}

// An owner with the outlet names of the dialog framework and the palette.
class OtherOwner : public plat::NibOwner {
public:
    // Registers outlets under the names two different kinds of owner use. Those a nib does not
    // mention stay empty, which is how the test tells the nibs apart.
    OtherOwner() {
        addOutlet("_panel", panel);
        addOutlet("_progressPanel", progressPanel);
        addOutlet("_progressBar", bar);
        addOutlet("_progressLabel", label);
        addAction("doCancelBtn:", [this](plat::UiObject&) { ++cancels; });
    }
    // The owner keeps the panels alive, while the bar and label are weak and live as long as the
    // views that hold them.
    std::shared_ptr<plat::Panel> panel;
    std::shared_ptr<plat::Panel> progressPanel;
    std::weak_ptr<plat::ProgressIndicator> bar;
    std::weak_ptr<plat::TextField> label;
    int cancels = 0;
};

TEST_F(ProgressControllerTest, BothNibsServeTwoOwners) {
    const struct {
        const char* nib;
        // Exactly one of the two panel outlets is expected to be filled, so the second check
        // simply negates this flag.
        bool dialogPanel; // _panel (the dialog framework) or _progressPanel (the palette)
        bool paletteLabel;
    } cases[] = {{"Progress", true, false}, {"Progress2", false, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.nib);
        const auto controller = MyProgressController::progressController(c.nib);
        ASSERT_TRUE(controller->window());
        ASSERT_TRUE(controller->progressBar());
        ASSERT_TRUE(controller->progressLabel());
        EXPECT_EQ(controller->progressBar()->minValue(), 0);
        EXPECT_EQ(controller->progressBar()->maxValue(), 1);
        EXPECT_EQ(controller->progressLabel()->tag(), 4);
        EXPECT_EQ(controller->progressBar2(), nullptr);

        std::string error;
        // Reads the nib file without the controller, so that another owner can be connected to the
        // same file.
        const auto nib =
            plat::Nib::fromFile(bundleDir / "Resources" / (std::string(c.nib) + ".nib"), error);
        ASSERT_TRUE(nib) << error;
        OtherOwner other;
        ASSERT_TRUE(nib->instantiate(other));
        EXPECT_EQ(other.panel != nullptr, c.dialogPanel);
        EXPECT_EQ(other.progressPanel != nullptr, !c.dialogPanel);
        EXPECT_FALSE(other.bar.expired());
        EXPECT_EQ(!other.label.expired(), c.paletteLabel);
        // Cancel sends doCancelBtn: to whichever owner loaded the nib.
        const auto& window = other.panel ? other.panel : other.progressPanel;
        auto* cancel = dynamic_cast<plat::Button*>(window->contentView()->viewWithTag(2));
        ASSERT_NE(cancel, nullptr);
        // The button finds its action by name in the owner, so the count rises in other and not in
        // the controller created above.
        cancel->performClick();
        EXPECT_EQ(other.cancels, 1);
    }
}

// The URL loader, with the log's lines captured.
class URLLoaderTest : public ProgressControllerTest {
protected:
    // Logging is switched on after the base set-up, and the echoed lines are collected for
    // counting.
    void SetUp() override {
        ProgressControllerTest::SetUp();
        qv::setLogging(true, true);
        qv::setLogEchoSinkForTesting([this](std::string_view l) { lines.emplace_back(l); });
    }
    // Lines that contain the text.
    long linesWith(const std::string& text) const {
        return std::count_if(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.find(text) != std::string::npos;
        });
    }
    static plat::Value::Data bytes(const std::string& text) {
        return plat::Value::Data(text.begin(), text.end());
    }
    std::vector<std::string> lines;
};

// Each header passed in must end with its own line break, because the closing header follows
// directly. Closing the connection is what marks the end of a body that has no length.
std::string response(const std::string& status, const std::string& headers,
                     const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers + "Connection: close\r\n\r\n" + body;
}

TEST_F(URLLoaderTest, WithoutAModalRunNilAtOnce) {
    const auto c = MyProgressController::progressController();
    // The load is refused before anything starts: the state stays 0 and not even a log line is
    // written.
    EXPECT_EQ(c->dataWithURL("file:///etc/hostname", 5), std::nullopt);
    EXPECT_EQ(c->state(), 0);
    EXPECT_TRUE(lines.empty());
}

TEST_F(URLLoaderTest, FileURLs) {
    const auto file = qvtest::makeTempDir("url") / "data.bin";
    std::string content;
    // The repeating alphabet makes lost or swapped pieces show up in the comparison.
    for (int i = 0; i < 70000; ++i) {
        content += static_cast<char>('a' + i % 26);
    }
    std::ofstream(file, std::ios::binary) << content;

    const auto c = MyProgressController::progressController();
    c->beginSession();
    const auto data = c->dataWithURL("file://" + file.string(), 5);
    ASSERT_TRUE(data);
    EXPECT_EQ(*data, bytes(content));
    EXPECT_EQ(c->state(), 1);
    EXPECT_FALSE(c->error());
    // The size of the file became the bar's maximum, and the bar ended full at 70000.
    EXPECT_EQ(c->progressBar()->maxValue(), 70000);
    EXPECT_EQ(c->progressBar()->doubleValue(), 70000);
    EXPECT_EQ(linesWith("didReceiveResponse"), 1);
    // The number of pieces is up to the loader, so at least one is asked for.
    EXPECT_GE(linesWith("didReceiveData: "), 1);
    c->endSession();

    // A new controller starts from state 0, with no data or error from the load before.
    const auto missing = MyProgressController::progressController();
    missing->beginSession();
    EXPECT_EQ(missing->dataWithURL("file://" + file.string() + ".none", 5), std::nullopt);
    EXPECT_EQ(missing->state(), 2);
    ASSERT_TRUE(missing->error());
    EXPECT_EQ(missing->error()->code, plat::URLError::kFileDoesNotExist);
    EXPECT_EQ(linesWith("didCompleteWithError: " + missing->error()->localizedDescription), 1);
    missing->endSession();
}

TEST_F(URLLoaderTest, HttpGetAndPost) {
    const std::string big(5000, 'x');
    // The answer to a POST names the number of bytes received, so the client's result also proves
    // that the whole body arrived.
    LoopbackServer server([&](const LoopbackServer::Request& r) -> std::vector<std::string> {
        if (r.method == "POST") {
            const std::string answer = "got " + std::to_string(r.body.size()) + " b";
            return {response("200 OK", "Content-Length: " + std::to_string(answer.size()) + "\r\n",
                             answer)};
        }
        return {response("200 OK", "Content-Length: 5000\r\n", big)};
    });
    const auto get = MyProgressController::progressController();
    get->beginSession();
    EXPECT_EQ(get->dataWithURL(server.url("/get"), 5), bytes(big));
    EXPECT_EQ(get->progressBar()->maxValue(), 5000);
    get->endSession();

    const std::string body(3000, 'p');
    const auto post = MyProgressController::progressController();
    post->beginSession();
    EXPECT_EQ(post->dataWithURL(server.url("/post"), bytes(body), 5), bytes("got 3000 b"));
    // For an upload the controller's maximum is the size of the body sent, 3000, not that of the
    // short answer.
    EXPECT_EQ(post->maxValue(), 3000);
    EXPECT_GE(linesWith("didSendData: "), 1);
    post->endSession();

    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].method, "GET");
    EXPECT_EQ(requests[0].path, "/get");
    EXPECT_EQ(requests[1].method, "POST");
    EXPECT_EQ(requests[1].body, body);
}

TEST_F(URLLoaderTest, UnknownLengthsWaitForTheWholeBody) {
    const struct {
        const char* label;
        std::string headers;
        // Neither case sends a Content-Length. The first names 12 bytes, which is "first " and
        // "second" at 6 each; the second gives no size, and the maximum becomes 0.
        double barMax;
    } cases[] = {
        {"Uncompressed-Size gives the bar's maximum", "Uncompressed-Size: 12\r\n", 12},
        {"no size: the first piece does not end the load", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        LoopbackServer server([&](const LoopbackServer::Request&) -> std::vector<std::string> {
            return {response("200 OK", c.headers, "first "), "second"};
        });
        const auto controller = MyProgressController::progressController();
        controller->beginSession();
        // Both pieces must be there; a loader that stopped once the bar's maximum of 0 was reached
        // would return the first alone.
        EXPECT_EQ(controller->dataWithURL(server.url("/stream"), 5), bytes("first second"));
        EXPECT_EQ(controller->progressBar()->maxValue(), c.barMax);
        controller->endSession();
    }
}

TEST_F(URLLoaderTest, AChallengeIsAnsweredWithTheURLsUser) {
    // Refuses with 401 until the expected header arrives, so the load succeeds only if the client
    // answers the challenge and asks again.
    LoopbackServer server([](const LoopbackServer::Request& r) -> std::vector<std::string> {
        const auto it = r.headers.find("authorization");
        if (it != r.headers.end() && it->second == "Basic dXNlcjpwQHNz") {
            return {response("200 OK", "Content-Length: 6\r\n", "secret")};
        }
        return {response("401 Unauthorized",
                         "WWW-Authenticate: Basic realm=\"test\"\r\nContent-Length: 4\r\n",
                         "nope")};
    });
    const auto c = MyProgressController::progressController();
    c->beginSession();
    // The password contains an @, written as %40 in the URL, and has to be decoded before it goes
    // into the header.
    EXPECT_EQ(c->dataWithURL(server.url("/auth", "user:p%40ss"), 5), bytes("secret"));
    c->endSession();
    const auto requests = server.requests();
    ASSERT_GE(requests.size(), 2u);
    // Not sent before the server asked.
    EXPECT_EQ(requests[0].headers.count("authorization"), 0u);
    EXPECT_EQ(linesWith("didReceiveChallenge"), 1);
    // The password never reaches the log.
    EXPECT_EQ(linesWith("p@ss"), 0);
    EXPECT_EQ(linesWith("p%40ss"), 0);
    EXPECT_EQ(linesWith("dXNlcjpwQHNz"), 0);
}

TEST_F(URLLoaderTest, CancelWhileTheServerSaysNothing) {
    // An empty list means that no answer is sent, so the load cannot finish by itself.
    LoopbackServer server(
        [](const LoopbackServer::Request&) { return std::vector<std::string>{}; });
    const auto c = MyProgressController::progressController();
    c->beginSession();
    // Queued before the blocking call below. The short wait lets the load begin first, so the
    // click meets a request in progress.
    driver->wait(0.01).click(2);
    EXPECT_EQ(c->dataWithURL(server.url("/stall"), 30), std::nullopt);
    EXPECT_EQ(c->state(), 2);
    ASSERT_TRUE(c->error());
    // The code tells a cancel from a timeout, which would also leave state 2.
    EXPECT_EQ(c->error()->code, plat::URLError::kCancelled);
    c->endSession();
}

TEST_F(URLLoaderTest, TheFreeFunctionRunsItsOwnWindow) {
    LoopbackServer server([](const LoopbackServer::Request&) -> std::vector<std::string> {
        return {response("200 OK", "Content-Length: 2\r\n", "ok")};
    });
    // The function opens the named nib, runs the session and closes it itself, so no modal run may
    // be left when it returns.
    EXPECT_EQ(qv::dataWithURLRequest(plat::URLRequest::requestWithURL(server.url("/")),
                                     qv::Text("merging"), "Progress2"),
              bytes("ok"));
    EXPECT_FALSE(plat::Application::shared().isRunningModal());
}

} // namespace
