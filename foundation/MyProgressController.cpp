/*
 * Shows progress in a modal window and turns an asynchronous URL load into a call that blocks
 * until the load is over. beginSession must come first, since the run methods answer 2 and the
 * loader gives nothing without a session; endSession closes the window. Between them each pass
 * lets the window handle its events. state_ joins the parts: 0 means going on, 1 finished, 2
 * cancelled or failed. The cancel button and the load's callbacks set it, and passes return it to
 * the caller.
 */
#include "foundation/MyProgressController.h"

#include "foundation/interfaceUtils.h"
#include "foundation/localization.h"
#include "foundation/log.h"
#include "platform/core/MainOperationQueue.h"
#include "platform/core/URLSession.h"
#include "platform/core/wallClock.h"
#include "platform/ui/Application.h"
#include "platform/ui/ModalSession.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/TextField.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>

namespace qv {

namespace {

// Redraws closer together than this are left out.
constexpr double kRedrawInterval = 0.2;
// How long the loader's waiting loop sleeps when no event is pending (between modal passes).
constexpr std::chrono::milliseconds kEventWait{20};

// "HTTPS:" passes through the lower-casing, "file:" does not match, and a text without a colon has
// no scheme and gives false.
bool schemeBeginsWithHttp(const std::string& url) {
    const auto colon = url.find(':');
    if (colon == std::string::npos) {
        return false;
    }
    std::string scheme = url.substr(0, colon);
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return scheme.starts_with("http");
}

// Nil stands for no error, so the completion can be logged the same way in both cases.
Text descriptionOf(const std::optional<plat::URLError>& error) {
    return error ? Text(error->localizedDescription) : std::nullopt;
}

} // namespace

std::shared_ptr<MyProgressController>
MyProgressController::progressController(std::string_view nib) {
    // Must be owned by a shared_ptr, because dataWithURLRequest calls shared_from_this. The
    // controller is returned even when the nib does not load; the methods then find no window and
    // no bars and skip them.
    auto controller = std::make_shared<MyProgressController>();
    if (loadNib(nib, *controller) && controller->window_) {
        localizeWindow(*controller->window_);
    }
    return controller;
}

std::shared_ptr<MyProgressController> MyProgressController::progressController() {
    return progressController("Progress");
}

std::shared_ptr<MyProgressController> MyProgressController::progressController2() {
    return progressController("Progress2");
}

// The names are the keys by which the nib's outlets and action are matched, so they must agree
// with the nib.
MyProgressController::MyProgressController() {
    addOutlet("window", window_);
    addOutlet("progressBar", progressBar_);
    addOutlet("progressLabel", progressLabel_);
    addOutlet("progressBar2", progressBar2_);
    addOutlet("progressLabel2", progressLabel2_);
    addAction("doCancelBtn:", [this](plat::UiObject& sender) { doCancelBtn(sender); });
}

// Covers a controller dropped without endSession, for example when an exception passes its owner;
// the application would otherwise be left with an open modal session.
MyProgressController::~MyProgressController() {
    if (session_) {
        plat::Application::shared().endModalSession(*session_);
    }
}

std::string MyProgressController::title() const {
    return window_ ? window_->title() : std::string();
}

void MyProgressController::setTitle(const std::string& title) {
    if (window_) {
        window_->setTitle(title);
    }
}

void MyProgressController::setValue(double value) {
    // Stored even when the redraw is left out, so the next redraw shows the newest value.
    value_ = value;
    updateProgressBar();
}

void MyProgressController::setValue2(double value) {
    value2_ = value;
    updateProgressBar();
}

// May be called again: a running session is returned, not replaced. Without a window the result is
// null.
std::shared_ptr<plat::ModalSession> MyProgressController::beginSession() {
    if (window_ && !session_) {
        session_ = plat::Application::shared().beginModalSessionForWindow(*window_);
    }
    return session_;
}

// The caller must have checked session_, which is dereferenced here. A cancel click handled during
// the pass has already set state_, so it is returned by the same pass.
std::int64_t MyProgressController::pass() {
    if (plat::Application::shared().runModalSession(*session_) != plat::kModalResponseContinue) {
        // The run was stopped or aborted from outside: nobody can go on with it.
        state_ = 2;
    }
    return state_;
}

// Localizes the label, unlike setLabel, which shows its text as given. The bar does not move.
std::int64_t MyProgressController::runSession(const Text& label) {
    if (!session_) {
        return 2;
    }
    if (auto field = progressLabel()) {
        field->setStringValue(localizeString(label));
    }
    return pass();
}

std::int64_t MyProgressController::runSession() {
    if (!session_) {
        return 2;
    }
    // The pass below runs even when the redraw is left out, so the cancel button keeps working
    // during fast steps.
    setValue(value_ + 1);
    return pass();
}

std::int64_t MyProgressController::runSessionAndIncrement(const Text& label) {
    // This result can be dropped: a cancel stays in state_ and is returned by the second pass.
    runSession(label);
    return runSession();
}

// Writes to the bar directly, past value_, maxValue_ and the redraw interval, so v must be in the
// bar's own scale.
std::int64_t MyProgressController::runSessionWithValue(double v) {
    if (!session_) {
        return 2;
    }
    if (auto bar = progressBar()) {
        bar->setDoubleValue(v);
    }
    return pass();
}

// In a window without a second bar the step is counted on the first one, so callers need not know
// which nib is loaded.
std::int64_t MyProgressController::runSession2() {
    if (!session_) {
        return 2;
    }
    if (!progressBar2()) {
        return runSession();
    }
    setValue2(value2_ + 1);
    return pass();
}

std::int64_t MyProgressController::runSession2(const Text& label) {
    setLabel2(label);
    return runSession2();
}

void MyProgressController::endSession() {
    if (!session_) {
        return;
    }
    // Moved out before the session is ended, so session_ is already null: a repeated call does
    // nothing and the destructor cannot end the session twice.
    const auto session = std::move(session_);
    plat::Application::shared().endModalSession(*session);
    if (window_) {
        window_->close();
    }
}

// Only records the cancel; the modal run goes on until the caller sees the 2 and calls endSession.
void MyProgressController::doCancelBtn(plat::UiObject&) {
    state_ = 2;
}

// Both bars share one clock, so a redraw for either shows the current values of both. The bars get
// fractions: value 30 of maximum 120 is drawn as 0.25. A maximum of 0 leaves its bar alone and
// avoids the division.
void MyProgressController::updateProgressBar() {
    const double now = plat::secondsSince1970();
    if (now - lastUpdate_ <= kRedrawInterval) {
        return;
    }
    if (maxValue_ != 0) {
        if (auto bar = progressBar()) {
            bar->setDoubleValue(value_ / maxValue_);
        }
    }
    if (maxValue2_ != 0) {
        if (auto bar = progressBar2()) {
            bar->setDoubleValue(value2_ / maxValue2_);
        }
    }
    lastUpdate_ = now;
}

void MyProgressController::setLabel(const Text& text) {
    if (auto field = progressLabel()) {
        field->setStringValue(text.value_or(""));
    }
}

void MyProgressController::setLabel2(const Text& text) {
    if (auto field = progressLabel2()) {
        field->setStringValue(text.value_or(""));
        return;
    }
    // Without a second label the text goes to the first one instead of being lost.
    setLabel(text);
}

// Reads the bar and not value_: a bar drawn at 0.25 gives 0, while one counting 1500 bytes gives
// 1500.
std::int64_t MyProgressController::integerValue() const {
    const auto bar = progressBar();
    return bar ? static_cast<std::int64_t>(std::trunc(bar->doubleValue())) : 0;
}

std::optional<plat::Value::Data> MyProgressController::dataWithURL(const std::string& url,
                                                                   double timeOut) {
    return dataWithURL(url, std::nullopt, timeOut);
}

std::optional<plat::Value::Data>
MyProgressController::dataWithURL(const std::string& url,
                                  const std::optional<plat::Value::Data>& body, double timeOut) {
    plat::URLRequest request = plat::URLRequest::requestWithURL(
        url, plat::URLRequest::CachePolicy::kUseProtocolCachePolicy, timeOut);
    if (schemeBeginsWithHttp(url)) {
        // An empty body counts as none and is sent as GET. For other schemes the body is ignored
        // and the request stays as made.
        if (body && !body->empty()) {
            request.httpMethod = "POST";
            request.httpBody = body;
            setMaxValue(static_cast<double>(body->size()));
        } else {
            request.httpMethod = "GET";
        }
    }
    return dataWithURLRequest(request);
}

std::optional<plat::Value::Data>
MyProgressController::dataWithURLRequest(const plat::URLRequest& request) {
    // Without a modal run the events would never be handled.
    if (!session_) {
        return std::nullopt;
    }
    // Starts as empty data rather than nil, so a successful load without content gives an empty
    // result and nullopt is left for failure.
    data_ = plat::Value::Data();
    error_.reset();
    loadCompleted_ = false;
    urlSession_ = plat::URLSession::sessionWithDelegate(shared_from_this());
    // Whatever ends the wait (also a throw inside a pass), the load stops and the session,
    // which holds this controller, is let go.
    struct LoadEnd {
        std::shared_ptr<plat::URLSession>& session;
        ~LoadEnd() {
            if (session) {
                session->invalidateAndCancel();
                session->waitForTasks();
                session.reset();
            }
        }
    } loadEnd{urlSession_};
    const auto task = urlSession_->dataTaskWithRequest(request);
    task->resume();
    // Lets the task just started run to its end but takes no further ones.
    urlSession_->finishTasksAndInvalidate();
    plat::MainOperationQueue& queue = plat::MainOperationQueue::shared();
    // A download whose last piece filled the bar ends the wait only once the load completed,
    // so an early match of the length never gives a partial file.
    while (state_ == 0 || (state_ == 1 && !loadCompleted_)) {
        // Keeps the window alive and lets a cancel through. If state_ is already 2 when the loader
        // is called, the loop is not entered and the answer is nullopt.
        runSession();
        // Sleeps only when nothing is queued, so waiting load events are not held up.
        if (state_ == 0 && queue.operationCount() == 0) {
            queue.waitForOperations(kEventWait);
        }
    }
    // After a cancel the load is still running; without this, waitForTasks would sit through the
    // rest of it.
    if (!loadCompleted_) {
        urlSession_->invalidateAndCancel();
    }
    // The load's thread has ended once its last event is queued; what it queued is delivered
    // here, so nothing of this load arrives after the answer.
    urlSession_->waitForTasks();
    queue.runPendingOperations();
    // Leaves LoadEnd nothing to do on the normal path.
    urlSession_.reset();
    // Read only after the queue is drained, because the last events may still have changed state_
    // and data_.
    if (state_ == 1) {
        return data_;
    }
    return std::nullopt;
}

void MyProgressController::didCompleteWithError(plat::URLSession&, plat::URLSessionDataTask&,
                                                const std::optional<plat::URLError>& error) {
    MyLog("didCompleteWithError: %@", descriptionOf(error));
    error_ = error;
    // Set before the cancel check, so the loader knows that the load is over in that case too.
    loadCompleted_ = true;
    if (state_ == 2) {
        return; // cancelled: stays so
    }
    // An error that comes after the length was reached turns 1 into 2, so the data collected so
    // far is not returned.
    state_ = error ? 2 : 1;
}

void MyProgressController::didReceiveChallenge(plat::URLSession&, plat::URLSessionDataTask& task,
                                               const AuthenticationChallenge&,
                                               ChallengeHandler handler) {
    MyLog("didReceiveChallenge");
    const auto userInfo = plat::userInfoOfURL(task.originalRequest().url);
    // A user name in the original request's address is answered with that name and password, kept
    // for the session. Each path calls the handler once.
    if (userInfo && !userInfo->user.empty()) {
        handler(
            ChallengeDisposition::kUseCredential,
            Credential{userInfo->user, userInfo->password, Credential::Persistence::kForSession});
        return;
    }
    handler(ChallengeDisposition::kPerformDefaultHandling, std::nullopt);
}

void MyProgressController::didReceiveResponse(plat::URLSession&, plat::URLSessionDataTask&,
                                              const plat::URLResponse& response,
                                              ResponseHandler handler) {
    MyLog("didReceiveResponse");
    std::int64_t expected = response.expectedContentLength;
    // A negative length means unknown. With -1 and a header value of "5000" the maximum becomes
    // 5000; without the header it becomes 0, and only the completion ends the load.
    if (expected < 0) {
        const auto header = response.valueForHTTPHeaderField("Uncompressed-Size");
        expected = header ? integerWithString(*header) : 0;
    }
    if (auto bar = progressBar()) {
        bar->setMaxValue(static_cast<double>(expected));
    }
    handler(ResponseDisposition::kAllow);
}

void MyProgressController::didReceiveData(plat::URLSession&, plat::URLSessionDataTask&,
                                          const plat::Value::Data& data) {
    MyLog("didReceiveData: %zd", data.size());
    if (!data_) {
        data_ = plat::Value::Data();
    }
    // Pieces are appended in order of arrival. With a maximum of 5000, pieces of 3000 and 2000
    // bytes bring the total to 5000 and state_ to 1; a cancel already recorded as 2 is kept.
    data_->insert(data_->end(), data.begin(), data.end());
    const auto total = static_cast<double>(data_->size());
    if (auto bar = progressBar()) {
        bar->setDoubleValue(total);
        // Only a known length can be reached: an unknown one (0) waits for the completion.
        if (bar->maxValue() > 0 && total == bar->maxValue() && state_ == 0) {
            state_ = 1;
        }
    }
}

// The upload uses the same bar as the download: once the answer arrives, didReceiveResponse sets a
// new maximum and didReceiveData shows the bytes received.
void MyProgressController::didSendBodyData(plat::URLSession&, plat::URLSessionDataTask&,
                                           std::int64_t bytesSent, std::int64_t totalBytesSent,
                                           std::int64_t) {
    MyLog("didSendData: %zd", bytesSent);
    if (auto bar = progressBar()) {
        bar->setDoubleValue(static_cast<double>(totalBytesSent));
    }
}

// An error drops the partial data; a call without an error counts as finished and keeps it.
void MyProgressController::connectionDidFailWithError(const std::optional<plat::URLError>& error) {
    MyLog("didFailWithError: %@", descriptionOf(error));
    if (error) {
        state_ = 2;
        data_.reset();
    } else {
        state_ = 1;
    }
}

void MyProgressController::connectionDidReceiveResponse(const plat::URLResponse& response) {
    MyLog("didReceiveResponse");
    const auto bar = progressBar();
    if (!bar) {
        return;
    }
    // A length of 0 or less counts as unknown and switches the bar to indeterminate; no header is
    // consulted, unlike in didReceiveResponse.
    if (response.expectedContentLength < 1) {
        bar->setIndeterminate(true);
    } else {
        bar->setMaxValue(static_cast<double>(response.expectedContentLength));
    }
}

void MyProgressController::connectionDidReceiveData(const plat::Value::Data& data) {
    if (!data_) {
        data_ = plat::Value::Data();
    }
    data_->insert(data_->end(), data.begin(), data.end());
    if (auto bar = progressBar()) {
        // Advances the bar by the size of the piece, where didReceiveData sets the total and
        // checks it for the end.
        bar->incrementBy(static_cast<double>(data.size()));
    }
}

void MyProgressController::connectionDidFinishLoading() {
    MyLog("connectionDidFinishLoading: %zd", data_ ? data_->size() : 0);
    state_ = 1;
}

// Leaves the answer to the default handling and, unlike didReceiveChallenge, does not look for a
// user name in the address.
plat::URLSessionDelegate::ChallengeDisposition
MyProgressController::connectionWillSendRequestForAuthenticationChallenge(
    const AuthenticationChallenge&) {
    return ChallengeDisposition::kPerformDefaultHandling;
}

// Runs one load in a window of its own. If the nib gives no window, no session begins, the load
// returns nullopt at once and endSession does nothing. The label is set before the session begins,
// so it shows from the first pass, and it is not localized here.
std::optional<plat::Value::Data> dataWithURLRequest(const plat::URLRequest& request,
                                                    const Text& label, std::string_view nib) {
    const auto controller = MyProgressController::progressController(nib);
    if (auto field = controller->progressLabel()) {
        field->setStringValue(label.value_or(""));
    }
    controller->beginSession();
    auto data = controller->dataWithURLRequest(request);
    controller->endSession();
    return data;
}

} // namespace qv
