#pragma once

#include "foundation/textUtils.h"
#include "platform/core/URLRequest.h"
#include "platform/core/URLSessionDelegate.h"
#include "platform/core/Value.h"
#include "platform/ui/NibOwner.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace plat {
class ModalSession;
class ProgressIndicator;
class TextField;
class URLSession;
class Window;
} // namespace plat

namespace qv {

// The progress window: a nib's window run application-modally one step at a time by its
// caller, who reads back after each step whether Cancel was pressed (state 0 running, 1 done,
// 2 cancelled or failed). It also loads a URL inside the same window. It holds the nib's window;
// one controller serves one run. Main thread only; only the UI plug-in has it.
class MyProgressController : public plat::NibOwner,
                             public plat::URLSessionDelegate,
                             public std::enable_shared_from_this<MyProgressController> {
public:
    // A controller for the window of the nib in gBundle, loaded at once and translated; without
    // a window (the nib did not load) every run operation answers 2.
    static std::shared_ptr<MyProgressController> progressController(std::string_view nib);
    // The nib "Progress".
    static std::shared_ptr<MyProgressController> progressController();
    // The nib "Progress2".
    static std::shared_ptr<MyProgressController> progressController2();

    MyProgressController();
    ~MyProgressController() override;

    const std::shared_ptr<plat::Window>& window() const { return window_; }
    std::shared_ptr<plat::ProgressIndicator> progressBar() const { return progressBar_.lock(); }
    std::shared_ptr<plat::TextField> progressLabel() const { return progressLabel_.lock(); }
    std::shared_ptr<plat::ProgressIndicator> progressBar2() const { return progressBar2_.lock(); }
    std::shared_ptr<plat::TextField> progressLabel2() const { return progressLabel2_.lock(); }

    // The window's title; empty without a window.
    std::string title() const;
    void setTitle(const std::string& title);
    double value() const { return value_; }
    double value2() const { return value2_; }
    // Store the counter and redraw the bars (at most every 0.2 s).
    void setValue(double value);
    void setValue2(double value);
    double maxValue() const { return maxValue_; }
    double maxValue2() const { return maxValue2_; }
    // Store the maximum only; 0 leaves its bar alone.
    void setMaxValue(double value) { maxValue_ = value; }
    void setMaxValue2(double value) { maxValue2_ = value; }
    // Wall-clock seconds since 1970 of the last redraw; 0 at creation.
    double lastUpdate() const { return lastUpdate_; }
    const std::shared_ptr<plat::ModalSession>& session() const { return session_; }
    std::int64_t state() const { return state_; }
    // What the URL loader received (nil after a failed connection) and its error.
    const std::optional<plat::Value::Data>& data() const { return data_; }
    const std::optional<plat::URLError>& error() const { return error_; }
    // Stored only.
    void setUploadData(const plat::Value::Data* data) { uploadData_ = data; }
    const plat::Value::Data* uploadData() const { return uploadData_; }
    void setUploadPos(std::int64_t pos) { uploadPos_ = pos; }
    std::int64_t uploadPos() const { return uploadPos_; }

    // The modal run. Without a begun run, every run operation answers 2 and does nothing.
    // A modal run that ended some other way (aborted) counts as cancelled.
    std::shared_ptr<plat::ModalSession> beginSession();
    // Shows the label translated through the string table, then one pass.
    std::int64_t runSession(const Text& label);
    // value += 1, then one pass.
    std::int64_t runSession();
    std::int64_t runSessionAndIncrement(const Text& label);
    // Sets the first bar to v directly, then one pass.
    std::int64_t runSessionWithValue(double v);
    // value2 += 1 and a pass with a second bar; else runSession().
    std::int64_t runSession2();
    std::int64_t runSession2(const Text& label);
    // Ends the run and closes the window; nothing without a run.
    void endSession();
    // The Cancel button: state 2.
    void doCancelBtn(plat::UiObject& sender);

    // Redraws the bars from the counters when more than 0.2 s went by since the last redraw.
    void updateProgressBar();
    void setLabel(const Text& text);
    // The second label, or the first without one.
    void setLabel2(const Text& text);
    // The first bar's value, truncated.
    std::int64_t integerValue() const;

    // The URL loader: runs the load inside the begun modal run and answers the bytes when it
    // completed, nil for an error, a cancel, an incomplete load, or no modal run (at once).
    std::optional<plat::Value::Data> dataWithURL(const std::string& url, double timeOut);
    // http(s): a non-empty body makes a POST (maxValue := its length), else a GET.
    std::optional<plat::Value::Data> dataWithURL(const std::string& url,
                                                 const std::optional<plat::Value::Data>& body,
                                                 double timeOut);
    std::optional<plat::Value::Data> dataWithURLRequest(const plat::URLRequest& request);

    // URLSessionDelegate:
    void didCompleteWithError(plat::URLSession& session, plat::URLSessionDataTask& task,
                              const std::optional<plat::URLError>& error) override;
    void didReceiveChallenge(plat::URLSession& session, plat::URLSessionDataTask& task,
                             const AuthenticationChallenge& challenge,
                             ChallengeHandler handler) override;
    void didReceiveResponse(plat::URLSession& session, plat::URLSessionDataTask& task,
                            const plat::URLResponse& response, ResponseHandler handler) override;
    void didReceiveData(plat::URLSession& session, plat::URLSessionDataTask& task,
                        const plat::Value::Data& data) override;
    void didSendBodyData(plat::URLSession& session, plat::URLSessionDataTask& task,
                         std::int64_t bytesSent, std::int64_t totalBytesSent,
                         std::int64_t totalBytesExpectedToSend) override;

    // The connection delegate (the older loading interface).
    void connectionDidFailWithError(const std::optional<plat::URLError>& error);
    void connectionDidReceiveResponse(const plat::URLResponse& response);
    void connectionDidReceiveData(const plat::Value::Data& data);
    void connectionDidFinishLoading();
    // Server trust, like every challenge here, gets the default handling (the standard
    // certificate check).
    ChallengeDisposition
    connectionWillSendRequestForAuthenticationChallenge(const AuthenticationChallenge& challenge);
    bool connectionCanAuthenticateAgainstProtectionSpace() const { return true; }

private:
    std::int64_t pass();

    std::shared_ptr<plat::Window> window_;               // the nib's window, kept for the run
    std::weak_ptr<plat::ProgressIndicator> progressBar_; // the window's view tree keeps these
    std::weak_ptr<plat::TextField> progressLabel_;
    std::weak_ptr<plat::ProgressIndicator> progressBar2_;
    std::weak_ptr<plat::TextField> progressLabel2_;
    double value_ = 0;
    double value2_ = 0;
    double maxValue_ = 0;
    double maxValue2_ = 0;
    double lastUpdate_ = 0;
    std::shared_ptr<plat::ModalSession> session_;
    std::int64_t state_ = 0;
    std::optional<plat::Value::Data> data_;
    std::optional<plat::URLError> error_;
    const plat::Value::Data* uploadData_ = nullptr; // not owned, never read
    std::int64_t uploadPos_ = 0;
    std::shared_ptr<plat::URLSession> urlSession_; // the loader's, for one load
    bool loadCompleted_ = false;
};

// A controller of the nib whose label shows the text unchanged: the load inside its modal run.
std::optional<plat::Value::Data> dataWithURLRequest(const plat::URLRequest& request,
                                                    const Text& label, std::string_view nib);

} // namespace qv
