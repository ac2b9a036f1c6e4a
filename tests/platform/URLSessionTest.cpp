#include "platform/core/URLSession.h"

#include "platform/core/MainOperationQueue.h"
#include "platform/core/RunLoop.h"
#include "platform/core/URLSessionDelegate.h"
#include "platform/core/wallClock.h"
#include "support/LoopbackServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

using plat::URLError;

// Records what the session told it.
class Recorder : public plat::URLSessionDelegate {
public:
    void didCompleteWithError(plat::URLSession&, plat::URLSessionDataTask&,
                              const std::optional<URLError>& e) override {
        done = true;
        error = e;
    }
    void didReceiveResponse(plat::URLSession&, plat::URLSessionDataTask&,
                            const plat::URLResponse& r, ResponseHandler handler) override {
        response = r;
        handler(refuse ? ResponseDisposition::kCancel : ResponseDisposition::kAllow);
    }
    void didReceiveData(plat::URLSession&, plat::URLSessionDataTask&,
                        const plat::Value::Data& d) override {
        body.append(d.begin(), d.end());
    }
    bool refuse = false;
    bool done = false;
    std::optional<URLError> error;
    std::optional<plat::URLResponse> response;
    std::string body;
};

// Runs the main queue until the delegate heard of the end (at most ten seconds).
void runUntilDone(const Recorder& recorder) {
    const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!recorder.done && std::chrono::steady_clock::now() < limit) {
        plat::MainOperationQueue::shared().waitForOperations(std::chrono::milliseconds(20));
        plat::RunLoop::main().fireDueTimers(plat::RunLoop::kDefaultMode);
    }
}

struct Load {
    std::shared_ptr<Recorder> recorder = std::make_shared<Recorder>();
    std::shared_ptr<plat::URLSession> session;
};

Load load(const plat::URLRequest& request, const plat::URLSessionLimits& limits = {},
          bool refuse = false) {
    Load l;
    l.recorder->refuse = refuse;
    l.session = plat::URLSession::sessionWithDelegate(l.recorder, limits);
    l.session->dataTaskWithRequest(request)->resume();
    l.session->finishTasksAndInvalidate();
    runUntilDone(*l.recorder);
    return l;
}

std::string reply(const std::string& status, const std::string& headers, const std::string& body) {
    return "HTTP/1.1 " + status + "\r\n" + headers +
           "Content-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" +
           body;
}

TEST(MainOperationQueue, RunsOtherThreadsOperationsInOrderOnThePass) {
    std::vector<int> ran;
    std::thread([&] {
        for (int i = 0; i < 3; ++i) {
            plat::MainOperationQueue::shared().addOperation([&ran, i] { ran.push_back(i); });
        }
    }).join();
    plat::MainOperationQueue::shared().addOperation([&ran] {
        // Added while the queue runs: left for the next pass.
        plat::MainOperationQueue::shared().addOperation([&ran] { ran.push_back(9); });
    });
    EXPECT_TRUE(ran.empty());
    plat::RunLoop::main().fireDueTimers(plat::RunLoop::kDefaultMode);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
    plat::RunLoop::main().fireDueTimers(plat::RunLoop::kModalPanelMode);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2, 9}));
}

TEST(WallClock, TestsCanStopIt) {
    plat::setSecondsSince1970ForTesting(12.5);
    EXPECT_EQ(plat::secondsSince1970(), 12.5);
    plat::setSecondsSince1970ForTesting(std::nullopt);
    EXPECT_GT(plat::secondsSince1970(), 1.6e9); // after 2020
}

TEST(URLSession, RefusedRequestsAndAnswers) {
    LoopbackServer server([](const LoopbackServer::Request& r) -> std::vector<std::string> {
        if (r.path == "/to-file") {
            return {reply("302 Found", "Location: file:///etc/passwd\r\n", "")};
        }
        return {reply("200 OK", "", std::string(100, 'b'))};
    });
    auto withHeader = plat::URLRequest::requestWithURL(server.url("/"));
    withHeader.headerFields = {{"X-Test", "a\r\nInjected: 1"}};
    auto badMethod = plat::URLRequest::requestWithURL(server.url("/"));
    badMethod.httpMethod = "GET /x HTTP/1.1\r\n";
    plat::URLSessionLimits small;
    small.maxBodyBytes = 10;
    const struct {
        const char* label;
        plat::URLRequest request;
        plat::URLSessionLimits limits;
        int code;
    } cases[] = {
        {"a redirect never leads to a file",
         plat::URLRequest::requestWithURL(server.url("/to-file")),
         {},
         URLError::kUnsupportedURL},
        {"a header that would start another line", withHeader, {}, URLError::kBadURL},
        {"a method that is no token", badMethod, {}, URLError::kBadURL},
        {"other schemes",
         plat::URLRequest::requestWithURL("ftp://127.0.0.1/x"),
         {},
         URLError::kUnsupportedURL},
        {"no URL at all", plat::URLRequest::requestWithURL("not a url"), {}, URLError::kBadURL},
        {"a body over the limit", plat::URLRequest::requestWithURL(server.url("/")), small,
         URLError::kDataLengthExceedsMaximum},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Load l = load(c.request, c.limits);
        ASSERT_TRUE(l.recorder->done);
        ASSERT_TRUE(l.recorder->error);
        EXPECT_EQ(l.recorder->error->code, c.code);
        EXPECT_EQ(l.recorder->body.find("root:"), std::string::npos);
    }
    // Only the redirect and the oversized body reached the server.
    EXPECT_EQ(server.requests().size(), 2u);
}

TEST(URLSession, ResponseHeadersAndTheDelegatesLifetime) {
    LoopbackServer server([](const LoopbackServer::Request&) -> std::vector<std::string> {
        return {reply("201 Created", "X-One: 1\r\nUncompressed-Size: 7\r\n", "abc")};
    });
    Load l = load(plat::URLRequest::requestWithURL(server.url("/r", "user:secret")));
    ASSERT_TRUE(l.recorder->response);
    EXPECT_FALSE(l.recorder->error);
    EXPECT_EQ(l.recorder->body, "abc");
    const plat::URLResponse& r = *l.recorder->response;
    EXPECT_EQ(r.statusCode, 201);
    EXPECT_EQ(r.expectedContentLength, 3);
    EXPECT_EQ(r.valueForHTTPHeaderField("uncompressed-size"), "7");
    EXPECT_EQ(r.valueForHTTPHeaderField("X-Two"), std::nullopt);
    EXPECT_EQ(r.url.find("secret"), std::string::npos);
    EXPECT_EQ(server.requests().at(0).headers.count("authorization"), 0u);
    // Invalidated and done: the session has let its delegate go.
    EXPECT_EQ(l.session->delegate(), nullptr);
    EXPECT_EQ(l.session->dataTaskWithRequest(plat::URLRequest::requestWithURL(server.url("/"))),
              nullptr);

    // A refused response cancels the load.
    const Load refused = load(plat::URLRequest::requestWithURL(server.url("/r")), {}, true);
    ASSERT_TRUE(refused.recorder->error);
    EXPECT_EQ(refused.recorder->error->code, URLError::kCancelled);
    EXPECT_TRUE(refused.recorder->body.empty());
}

TEST(URLSession, AFileURLIsOnlyRead) {
    const auto file = qvtest::makeTempDir("url") / "keep.txt";
    std::ofstream(file) << "kept";
    for (const char* method : {"POST", "PUT"}) {
        SCOPED_TRACE(method);
        auto request = plat::URLRequest::requestWithURL("file://" + file.string());
        request.httpMethod = method;
        request.httpBody = plat::Value::Data{'n', 'e', 'w'};
        const Load l = load(request);
        EXPECT_FALSE(l.recorder->error);
        EXPECT_EQ(l.recorder->body, "kept");
        std::ifstream in(file);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "kept");
    }
}

TEST(URLSession, UserInfoOfURLs) {
    const struct {
        const char* url;
        std::optional<std::string> user;
        std::string password;
    } cases[] = {
        {"http://u:p%40w@host/x", "u", "p@w"}, {"https://only@host/", "only", ""},
        {"http://host/", std::nullopt, ""},    {"http://:pw@host/", std::nullopt, ""},
        {"::bad::", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        const auto info = plat::userInfoOfURL(c.url);
        EXPECT_EQ(info ? std::optional<std::string>(info->user) : std::nullopt, c.user);
        if (info) {
            EXPECT_EQ(info->password, c.password);
        }
    }
}

} // namespace
