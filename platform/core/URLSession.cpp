/*
 * Loads http, https and file URLs with libcurl, each started task on a thread of its own, and
 * reports to the delegate through events queued for the main thread. The thread runs Core::run,
 * whose curl callbacks collect header fields and post body pieces and upload progress; complete
 * then posts the closing event. At two points the thread stops and waits for the delegate: before
 * a body is delivered and on a 401. The handlers leave their answers in Core under its mutex, and
 * a cancel ends either wait. The session counts running tasks to know when an invalidated session
 * can drop its delegate.
 */
#include "platform/core/URLSession.h"

#include "platform/core/MainOperationQueue.h"
#include "platform/core/URLError.h"
#include "platform/core/URLResponse.h"
#include "platform/core/URLSessionDelegate.h"

#include <curl/curl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <utility>

namespace plat {

namespace {

// Makes curl_global_init run once however many sessions are created.
std::once_flag sCurlInit;

// The sizes are compared first because std::equal reads as many characters from b as a has. The
// casts are needed since tolower is undefined for a negative char.
bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Cuts blanks and line ends from both ends: " text/html\r\n" has first 1 and last 9, so 9
// characters are kept. Text of blanks alone gives an empty string.
std::string trimmed(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) {
        return {};
    }
    const auto last = text.find_last_not_of(" \t\r\n");
    return std::string(text.substr(first, last - first + 1));
}

// A field name or value that could start another header line is refused.
bool isHeaderSafe(std::string_view text) {
    return text.find_first_of("\r\n") == std::string_view::npos;
}

// Letters only, so "PUT" passes while an empty method or one with a space or line break fails. The
// method goes into the request line as it stands, where such characters would change the request.
bool isToken(std::string_view method) {
    return !method.empty() && std::all_of(method.begin(), method.end(), [](char c) {
        return std::isalpha(static_cast<unsigned char>(c)) != 0;
    });
}

// Owns one parsed URL. The handle is null when curl could not allocate it, so users test it before
// parsing; copying is barred because two owners would free it twice.
struct CurlUrl {
    CURLU* handle = curl_url();
    ~CurlUrl() { curl_url_cleanup(handle); }
    CurlUrl() = default;
    CurlUrl(const CurlUrl&) = delete;
    CurlUrl& operator=(const CurlUrl&) = delete;

    // Copies the part out and frees curl's own string, so the result doesn't depend on the handle.
    // A part the URL lacks gives nothing, as does a failed read.
    std::optional<std::string> part(CURLUPart which, unsigned int flags = 0) const {
        char* text = nullptr;
        if (curl_url_get(handle, which, &text, flags) != CURLUE_OK || text == nullptr) {
            return std::nullopt;
        }
        std::string out(text);
        curl_free(text);
        return out;
    }
};

// Maps curl's result to the error codes the delegate knows. The text is curl's general one for the
// code, so no part of the URL gets into it. Results not listed, such as too many redirects, become
// kUnknown.
URLError errorFor(CURLcode code) {
    URLError error;
    error.localizedDescription = curl_easy_strerror(code);
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        error.code = URLError::kTimedOut;
        break;
    case CURLE_COULDNT_RESOLVE_HOST:
        error.code = URLError::kCannotFindHost;
        break;
    case CURLE_COULDNT_CONNECT:
        error.code = URLError::kCannotConnectToHost;
        break;
    case CURLE_PEER_FAILED_VERIFICATION:
    // Failures of the TLS set-up are reported under the same code as a certificate that didn't
    // verify.
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CONNECT_ERROR:
        error.code = URLError::kServerCertificateUntrusted;
        break;
    case CURLE_FILE_COULDNT_READ_FILE:
        error.code = URLError::kFileDoesNotExist;
        break;
    case CURLE_UNSUPPORTED_PROTOCOL:
        error.code = URLError::kUnsupportedURL;
        break;
    case CURLE_URL_MALFORMAT:
        error.code = URLError::kBadURL;
        break;
    // The connection was made but broke off or ended short, unlike the cases above where it was
    // never established.
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_GOT_NOTHING:
    case CURLE_PARTIAL_FILE:
        error.code = URLError::kNetworkConnectionLost;
        break;
    default:
        error.code = URLError::kUnknown;
        break;
    }
    return error;
}

URLError makeError(int code, std::string text) {
    URLError error;
    error.code = code;
    error.localizedDescription = std::move(text);
    return error;
}

} // namespace

std::optional<URLUserInfo> userInfoOfURL(std::string_view url) {
    CurlUrl parsed;
    if (parsed.handle == nullptr ||
        curl_url_set(parsed.handle, CURLUPART_URL, std::string(url).c_str(),
                     CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return std::nullopt;
    }
    auto user = parsed.part(CURLUPART_USER, CURLU_URLDECODE);
    if (!user || user->empty()) {
        return std::nullopt;
    }
    // A user without a password is still a result, with the password left empty.
    return URLUserInfo{*user, parsed.part(CURLUPART_PASSWORD, CURLU_URLDECODE).value_or("")};
}

std::optional<std::string> URLResponse::valueForHTTPHeaderField(std::string_view name) const {
    for (const auto& [field, value] : headerFields) {
        if (equalsIgnoringAsciiCase(field, name)) {
            return value;
        }
    }
    return std::nullopt;
}

// The state a load shares between its thread and the events on the main thread. The thread
// holds it, so it outlives a task dropped while the load goes on.
struct URLSessionDataTask::Core {
    URLRequest request;
    URLSessionLimits limits;
    std::weak_ptr<URLSession> session;
    std::weak_ptr<URLSessionDataTask> task; // set once the task exists
    // Once set it stays set. The curl callbacks poll it, and waitFor tests it along with the
    // answer.
    std::atomic<bool> cancelled{false};
    std::atomic<State> state{State::kSuspended};

    // Answers from the delegate, handed back from the main thread.
    std::mutex mutex;
    // Signalled when an answer arrives and when the load is cancelled; the two answers below are
    // written under the mutex.
    std::condition_variable answered;
    std::optional<URLSessionDelegate::ResponseDisposition> responseAnswer;
    std::optional<std::pair<URLSessionDelegate::ChallengeDisposition,
                            std::optional<URLSessionDelegate::Credential>>>
        challengeAnswer;

    // Per attempt, on the load's thread only.
    CURL* easy = nullptr;
    // Fields of the latest response only: onHeader empties the list at each status line.
    std::vector<std::pair<std::string, std::string>> headers;
    bool responseSent = false;
    bool holdingBody = false; // a 401 that may be answered: its body is kept back
    Value::Data heldBody;
    // Body bytes passed on to the delegate, checked against maxBodyBytes. Held bytes count only
    // once they are delivered.
    std::size_t received = 0;
    // Upload total last reported, from which onProgress works out the next step.
    curl_off_t lastSent = 0;
    std::optional<URLError> abortError; // why a callback stopped the transfer
    // How much of the request body onRead has handed to curl in this attempt.
    std::size_t uploadPos = 0;
    std::string safeURL; // the URL without user and password

    // Queues an event for the main thread. It holds the session and task weakly, so a queued event
    // keeps neither alive and is dropped if either, or the delegate, is gone by then. The locked
    // pointers keep all three alive while the event runs.
    void post(std::function<void(URLSession&, URLSessionDataTask&, URLSessionDelegate&)> event) {
        MainOperationQueue::shared().addOperation(
            [weakSession = session, weakTask = task, event = std::move(event)] {
                auto s = weakSession.lock();
                auto t = weakTask.lock();
                auto d = s ? s->delegate() : nullptr;
                if (s && t && d) {
                    event(*s, *t, *d);
                }
            });
    }

    void cancel() {
        // The flag is set before the mutex is taken. A waiter that tested it too early is by then
        // asleep, having released the mutex, so the notification can't slip in between its test
        // and its sleep.
        cancelled = true;
        std::lock_guard lock(mutex);
        answered.notify_all();
    }

    // Waits on the load's thread for the main thread's answer; false when cancelled first.
    template <typename Answer>
    bool waitFor(std::optional<Answer>& slot) {
        std::unique_lock lock(mutex);
        // The test guards against spurious wake-ups and against an answer that came before the
        // wait began. A cancel wins even if an answer is there as well.
        answered.wait(lock, [&] { return slot.has_value() || cancelled.load(); });
        return slot.has_value() && !cancelled;
    }

    // Posts the response and blocks the load's thread until the delegate allows or cancels it. As
    // it runs inside onWrite when there is a body, no data is delivered before that answer. False
    // means the load must stop.
    bool sendResponse() {
        responseSent = true;
        URLResponse response;
        response.url = safeURL;
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        response.statusCode = status;
        curl_off_t length = -1;
        curl_easy_getinfo(easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);
        response.headerFields = headers;
        // With "gzip" and a length of 500 the delegate is told -1; with "identity" or no such
        // field it is told 500.
        const auto encoding = response.valueForHTTPHeaderField("Content-Encoding");
        // The body arrives decoded, so an encoded length says nothing about it.
        response.expectedContentLength =
            encoding && !equalsIgnoringAsciiCase(trimmed(*encoding), "identity") ? -1 : length;
        {
            // Cleared before the event is posted: cleared afterwards, it could wipe out an answer
            // already given and leave the thread waiting.
            std::lock_guard lock(mutex);
            responseAnswer.reset();
        }
        // The delegate may keep the handler for long, so it holds Core weakly and does nothing
        // once the load is gone.
        std::weak_ptr<Core> weak = selfRef;
        post([response, weak](URLSession& s, URLSessionDataTask& t, URLSessionDelegate& d) {
            d.didReceiveResponse(s, t, response, [weak](URLSessionDelegate::ResponseDisposition r) {
                if (auto core = weak.lock()) {
                    std::lock_guard lock(core->mutex);
                    // The first answer counts. Since the slot isn't written again, the load's
                    // thread can read it without the mutex after waitFor.
                    if (!core->responseAnswer) {
                        core->responseAnswer = r;
                    }
                    core->answered.notify_all();
                }
            });
        });
        if (!waitFor(responseAnswer)) {
            return false;
        }
        if (*responseAnswer == URLSessionDelegate::ResponseDisposition::kCancel) {
            // Treated like a cancel by the caller, so run reports kCancelled and not curl's write
            // error.
            cancelled = true;
            return false;
        }
        return true;
    }

    bool sendData(const char* bytes, std::size_t size) {
        // A piece that would pass the limit is refused whole: with a limit of 100 and 90 received,
        // a piece of 20 makes 110 and ends the load, though the first 90 bytes are already on
        // their way to the delegate. Reaching the limit exactly is allowed.
        if (received + size > limits.maxBodyBytes) {
            abortError = makeError(URLError::kDataLengthExceedsMaximum,
                                   "The response is larger than the limit.");
            return false;
        }
        received += size;
        // Copied because curl's buffer is valid only during the callback, while the event runs
        // later.
        Value::Data piece(reinterpret_cast<const std::uint8_t*>(bytes),
                          reinterpret_cast<const std::uint8_t*>(bytes) + size);
        post([piece = std::move(piece)](URLSession& s, URLSessionDataTask& t,
                                        URLSessionDelegate& d) { d.didReceiveData(s, t, piece); });
        return true;
    }

    // Curl calls this for each header line, the status line included. Lines without a colon, such
    // as the blank one at the end, are skipped, and fields beyond maxHeaderFields are dropped
    // without failing the load. Returning fewer bytes than given would abort the transfer.
    static size_t onHeader(char* buffer, size_t size, size_t count, void* user) {
        auto* core = static_cast<Core*>(user);
        const size_t bytes = size * count;
        const std::string_view line(buffer, bytes);
        if (line.starts_with("HTTP/")) {
            // A new response (after a redirect or a challenge): nothing of the last one is kept.
            core->headers.clear();
            core->holdingBody = false;
            core->heldBody.clear();
            return bytes;
        }
        const auto colon = line.find(':');
        if (colon != std::string_view::npos &&
            core->headers.size() < core->limits.maxHeaderFields) {
            core->headers.emplace_back(trimmed(line.substr(0, colon)),
                                       trimmed(line.substr(colon + 1)));
        }
        return bytes;
    }

    // Routes each piece of body. A 401 the delegate may still answer is kept in heldBody;
    // otherwise the first piece triggers the response event and its wait, and later pieces go
    // straight to sendData. Returning 0 makes curl abort, and run finds the reason in cancelled or
    // abortError.
    static size_t onWrite(char* buffer, size_t size, size_t count, void* user) {
        auto* core = static_cast<Core*>(user);
        const size_t bytes = size * count;
        if (core->cancelled) {
            return 0;
        }
        if (!core->responseSent && !core->holdingBody && core->mayChallenge()) {
            core->holdingBody = true;
        }
        if (core->holdingBody) {
            // Held bytes haven't passed through sendData, so the limit is applied here as well.
            if (core->heldBody.size() + bytes > core->limits.maxBodyBytes) {
                core->abortError = makeError(URLError::kDataLengthExceedsMaximum,
                                             "The response is larger than the limit.");
                return 0;
            }
            core->heldBody.insert(core->heldBody.end(), buffer, buffer + bytes);
            return bytes;
        }
        if (!core->responseSent && !core->sendResponse()) {
            return 0;
        }
        return core->sendData(buffer, bytes) ? bytes : 0;
    }

    // Hands curl the next part of the body: with 10 bytes, 8 of them sent and room for 16, n is 2,
    // and the next call returns 0, which tells curl the body has ended. uploadPos never passes the
    // body's size, so the subtraction can't wrap.
    static size_t onRead(char* buffer, size_t size, size_t count, void* user) {
        auto* core = static_cast<Core*>(user);
        if (core->cancelled) {
            return CURL_READFUNC_ABORT;
        }
        const Value::Data& body = *core->request.httpBody;
        const size_t n = std::min(size * count, body.size() - core->uploadPos);
        std::memcpy(buffer, body.data() + core->uploadPos, n);
        core->uploadPos += n;
        return n;
    }

    // Curl calls this during the transfer even when no bytes move, which is how a stalled load
    // notices a cancel; a non-zero return aborts. An event is posted only when the upload total
    // has grown: from 4096 to 10000 reports 5904.
    static int onProgress(void* user, curl_off_t, curl_off_t, curl_off_t total, curl_off_t now) {
        auto* core = static_cast<Core*>(user);
        if (core->cancelled) {
            return 1;
        }
        if (now > core->lastSent) {
            const curl_off_t delta = now - core->lastSent;
            core->lastSent = now;
            core->post([=](URLSession& s, URLSessionDataTask& t, URLSessionDelegate& d) {
                d.didSendBodyData(s, t, delta, now, total);
            });
        }
        return 0;
    }

    // A 401 with a scheme named: the delegate may answer it before anything is delivered.
    bool mayChallenge() const {
        long status = 0;
        curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &status);
        if (status != 401 || challenges >= limits.maxChallenges) {
            return false;
        }
        return std::any_of(headers.begin(), headers.end(), [](const auto& h) {
            return equalsIgnoringAsciiCase(h.first, "WWW-Authenticate");
        });
    }

    std::optional<URLError> run();
    void complete(const std::optional<URLError>& error);

    // Lets Core hand weak pointers to itself to the delegate's handlers. A strong one would keep
    // Core alive for good.
    std::weak_ptr<Core> selfRef;
    // Counts over the whole task, so it isn't reset between attempts like the fields above.
    long challenges = 0;
};

// Checks the request, sets up one curl handle and performs the load, again for each credential the
// delegate supplies. Returns the error to report, or nothing when the load succeeded. Runs on the
// load's thread.
std::optional<URLError> URLSessionDataTask::Core::run() {
    CurlUrl parsed;
    if (parsed.handle == nullptr || curl_url_set(parsed.handle, CURLUPART_URL, request.url.c_str(),
                                                 CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        return makeError(URLError::kBadURL, "The URL is not valid.");
    }
    const std::string scheme = parsed.part(CURLUPART_SCHEME).value_or("");
    if (scheme != "http" && scheme != "https" && scheme != "file") {
        return makeError(URLError::kUnsupportedURL, "The URL's scheme is not supported.");
    }
    // The URL's own user and password are never sent unasked.
    curl_url_set(parsed.handle, CURLUPART_USER, nullptr, 0);
    curl_url_set(parsed.handle, CURLUPART_PASSWORD, nullptr, 0);
    // Read after the user and password are removed, since this text goes to the delegate in the
    // response.
    safeURL = parsed.part(CURLUPART_URL).value_or("");
    if (!isToken(request.httpMethod)) {
        return makeError(URLError::kBadURL, "The request method is not valid.");
    }
    curl_slist* fields = nullptr;
    // Refers to the variable rather than copying it, so whichever list head is current at a return
    // is the one freed.
    struct FieldList {
        curl_slist*& list;
        ~FieldList() { curl_slist_free_all(list); }
    } fieldsOwner{fields};
    // Each pair becomes one line, such as "Accept: text/plain". A colon in the name would move the
    // point where name and value divide, so it is refused.
    for (const auto& [name, value] : request.headerFields) {
        if (name.empty() || !isHeaderSafe(name) || !isHeaderSafe(value) ||
            name.find(':') != std::string::npos) {
            return makeError(URLError::kBadURL, "A header field of the request is not valid.");
        }
        // On failure curl returns null and leaves the old list intact, so fields is replaced only
        // after the check; otherwise the old list would leak.
        curl_slist* more = curl_slist_append(fields, (name + ": " + value).c_str());
        if (more == nullptr) {
            return makeError(URLError::kUnknown, "Out of memory.");
        }
        fields = more;
    }

    // Declared after the parsed URL and the field list, so it is destroyed before them: curl uses
    // both without owning them.
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> handle(curl_easy_init(),
                                                               &curl_easy_cleanup);
    if (!handle) {
        return makeError(URLError::kUnknown, "The load could not be set up.");
    }
    easy = handle.get();
    // Whole seconds from 1 to 86400: 0.5 is cut to 0 and raised to 1, 200000 is lowered to 86400,
    // and zero or a negative interval becomes 60.
    const long timeout = std::clamp(
        static_cast<long>(request.timeoutInterval > 0 ? request.timeoutInterval : 60), 1L, 86400L);
    curl_easy_setopt(easy, CURLOPT_CURLU, parsed.handle);
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the line above, so a redirect can't turn a web load into the reading of a
    // local file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, limits.maxRedirects);
    // Keeps curl from using signals for time-outs, as they affect the whole process and loads run
    // on several threads.
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT, timeout);
    // Together with the next line, fails the load when it moves less than 1 byte a second for the
    // time-out. There is no limit on the total time, so a long download that keeps moving isn't
    // cut off.
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(easy, CURLOPT_LOW_SPEED_TIME, timeout);
    curl_easy_setopt(easy, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Core::onHeader);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, this);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Core::onWrite);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, this);
    curl_easy_setopt(easy, CURLOPT_XFERINFOFUNCTION, &Core::onProgress);
    curl_easy_setopt(easy, CURLOPT_XFERINFODATA, this);
    // Without this curl doesn't call onProgress, and a cancel during a stall would go unnoticed.
    curl_easy_setopt(easy, CURLOPT_NOPROGRESS, 0L);
    if (fields != nullptr) {
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, fields);
    }
    // A method and a body mean something to http only; a file URL is only ever read.
    const bool http = scheme != "file";
    const bool hasBody = request.httpBody.has_value() && http;
    if (http && (request.httpMethod == "POST" || hasBody)) {
        const Value::Data empty;
        const size_t length = hasBody ? request.httpBody->size() : 0;
        // onRead dereferences httpBody, so a POST without a body is given an empty one.
        if (!hasBody) {
            request.httpBody = empty;
        }
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(length));
        curl_easy_setopt(easy, CURLOPT_READFUNCTION, &Core::onRead);
        curl_easy_setopt(easy, CURLOPT_READDATA, this);
    }
    if (http && request.httpMethod != "GET" && request.httpMethod != "POST") {
        // Replaces only the method's name: a PUT with a body still uploads through the POST set-up
        // above.
        curl_easy_setopt(easy, CURLOPT_CUSTOMREQUEST, request.httpMethod.c_str());
    }

    std::optional<URLSessionDelegate::Credential> credential;
    // One turn per attempt; only an accepted credential leads to another. The per-attempt fields
    // are reset first: an old uploadPos would make onRead report the end of the body at once, and
    // an old lastSent would hide progress.
    for (;;) {
        headers.clear();
        responseSent = false;
        holdingBody = false;
        heldBody.clear();
        uploadPos = 0;
        lastSent = 0;
        if (credential) {
            // With both schemes allowed, curl picks one that the server offers.
            curl_easy_setopt(easy, CURLOPT_HTTPAUTH, CURLAUTH_BASIC | CURLAUTH_DIGEST);
            curl_easy_setopt(easy, CURLOPT_USERNAME, credential->user.c_str());
            curl_easy_setopt(easy, CURLOPT_PASSWORD, credential->password.c_str());
        }
        const CURLcode code = curl_easy_perform(easy);
        // Tested before curl's result: a callback that stops the transfer makes curl return a
        // general error that would hide the real reason. The same holds for abortError.
        if (cancelled) {
            return makeError(URLError::kCancelled, "cancelled");
        }
        if (abortError) {
            return abortError;
        }
        if (code != CURLE_OK) {
            return errorFor(code);
        }
        // mayChallenge is asked again because a 401 without a body never reaches onWrite, so
        // holdingBody is still false.
        if (!responseSent && (holdingBody || mayChallenge())) {
            URLSessionDelegate::AuthenticationChallenge challenge;
            const auto scheme401 = std::find_if(headers.begin(), headers.end(), [](const auto& h) {
                return equalsIgnoringAsciiCase(h.first, "WWW-Authenticate");
            });
            const std::string offered = scheme401 == headers.end() ? "" : scheme401->second;
            // Chosen by the start of the field's value: "Digest realm=..." gives HTTPDigest,
            // "Bearer ..." gives HTTPAuth.
            challenge.authenticationMethod = offered.starts_with("Basic")    ? "HTTPBasic"
                                             : offered.starts_with("Digest") ? "HTTPDigest"
                                                                             : "HTTPAuth";
            challenge.host = parsed.part(CURLUPART_HOST).value_or("");
            // Read before the increment, so the first challenge reports 0 failures and the second
            // 1.
            challenge.previousFailureCount = challenges;
            ++challenges;
            {
                std::lock_guard lock(mutex);
                // Left in place, the previous round's answer would end the wait at once and try
                // the same credential again.
                challengeAnswer.reset();
            }
            std::weak_ptr<Core> weak = selfRef;
            post([challenge, weak](URLSession& s, URLSessionDataTask& t, URLSessionDelegate& d) {
                d.didReceiveChallenge(
                    s, t, challenge,
                    [weak](URLSessionDelegate::ChallengeDisposition disposition,
                           const std::optional<URLSessionDelegate::Credential>& given) {
                        if (auto core = weak.lock()) {
                            std::lock_guard lock(core->mutex);
                            if (!core->challengeAnswer) {
                                core->challengeAnswer.emplace(disposition, given);
                            }
                            core->answered.notify_all();
                        }
                    });
            });
            if (!waitFor(challengeAnswer)) {
                return makeError(URLError::kCancelled, "cancelled");
            }
            const auto [disposition, given] = *challengeAnswer;
            // Without a credential this choice falls through to default handling.
            if (disposition == URLSessionDelegate::ChallengeDisposition::kUseCredential && given) {
                credential = given;
                continue;
            }
            if (disposition ==
                URLSessionDelegate::ChallengeDisposition::kCancelAuthenticationChallenge) {
                return makeError(URLError::kCancelled, "cancelled");
            }
            // Default handling: the 401 is the answer.
            holdingBody = false;
            // The response must come first, so the held body is set aside and delivered after the
            // delegate has allowed it.
            Value::Data body = std::move(heldBody);
            if (!sendResponse()) {
                return makeError(URLError::kCancelled, "cancelled");
            }
            if (!body.empty() &&
                !sendData(reinterpret_cast<const char*>(body.data()), body.size())) {
                return abortError;
            }
            return std::nullopt;
        }
        // A response without a body never reached onWrite, so it is announced here, before
        // completion.
        if (!responseSent && !sendResponse()) {
            return makeError(URLError::kCancelled, "cancelled");
        }
        return std::nullopt;
    }
}

// Posted last from the load's thread. The state changes on the main thread just before the
// delegate is told, so it reads kCompleted inside that call. The session is informed afterwards,
// as it may then let the delegate go.
void URLSessionDataTask::Core::complete(const std::optional<URLError>& error) {
    post([error](URLSession& s, URLSessionDataTask& t, URLSessionDelegate& d) {
        t.core_->state = State::kCompleted;
        d.didCompleteWithError(s, t, error);
        s.taskDidComplete();
    });
}

URLSessionDataTask::URLSessionDataTask(Key, std::shared_ptr<Core> core) : core_(std::move(core)) {}

URLSessionDataTask::~URLSessionDataTask() {
    // The cancel must come first: a load waiting for the delegate's answer would otherwise never
    // end, and the join would block for good.
    core_->cancel();
    waitUntilFinished();
}

const URLRequest& URLSessionDataTask::originalRequest() const {
    return core_->request;
}

URLSessionDataTask::State URLSessionDataTask::state() const {
    return core_->state;
}

void URLSessionDataTask::resume() {
    // Makes the test and the start one step, so two calls can't start two threads. The mutex also
    // guards thread_ against waitUntilFinished.
    std::lock_guard lock(threadMutex_);
    if (core_->state != State::kSuspended) {
        return;
    }
    core_->state = State::kRunning;
    if (auto session = core_->session.lock()) {
        // Balanced by taskDidComplete in the completion event.
        session->taskDidStart();
    }
    // Captures Core and not the task, so the thread doesn't keep its own task alive. An exception
    // leaving the thread would end the process, so it is turned into an error and the completion
    // is still posted.
    thread_ = std::thread([core = core_] {
        std::optional<URLError> error;
        try {
            error = core->run();
        } catch (const std::exception& e) {
            error = makeError(URLError::kUnknown, e.what());
        }
        // run has freed the handle by now, so the pointer no longer refers to anything.
        core->easy = nullptr;
        core->complete(error);
    });
}

void URLSessionDataTask::cancel() {
    // A task not yet resumed stays suspended, but the flag remains: if it is resumed later and
    // reaches its transfer, it completes as cancelled.
    if (core_->state == State::kRunning) {
        core_->state = State::kCanceling;
    }
    core_->cancel();
}

void URLSessionDataTask::waitUntilFinished() {
    std::lock_guard lock(threadMutex_);
    // A task never started has no thread to join, and a thread can't join itself. After the join
    // thread_ is no longer joinable, so further calls return at once.
    if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) {
        thread_.join();
    }
}

std::shared_ptr<URLSession>
URLSession::sessionWithDelegate(std::shared_ptr<URLSessionDelegate> delegate,
                                const URLSessionLimits& limits) {
    std::call_once(sCurlInit, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
    return std::make_shared<URLSession>(PassKey{}, std::move(delegate), limits);
}

URLSession::URLSession(PassKey, std::shared_ptr<URLSessionDelegate> delegate,
                       const URLSessionLimits& limits)
    : delegate_(std::move(delegate)), limits_(limits) {}

URLSession::~URLSession() {
    // Cancels all tasks before the vector releases them, so their destructors join loads that are
    // already stopping together.
    for (const auto& task : tasks_) {
        task->cancel();
    }
}

std::shared_ptr<URLSessionDataTask> URLSession::dataTaskWithRequest(const URLRequest& request) {
    if (invalidated_) {
        return nullptr;
    }
    // The session owns its tasks and each task its Core, so the links back are weak; strong ones
    // would form a cycle and nothing would be freed. They are set before the task is returned,
    // hence before resume can start the thread.
    auto core = std::make_shared<URLSessionDataTask::Core>();
    core->request = request;
    core->limits = limits_;
    core->session = weak_from_this();
    core->selfRef = core;
    auto task = std::make_shared<URLSessionDataTask>(URLSessionDataTask::Key{}, core);
    core->task = task;
    tasks_.push_back(task);
    return task;
}

void URLSession::finishTasksAndInvalidate() {
    invalidated_ = true;
    releaseDelegateWhenDone();
}

void URLSession::invalidateAndCancel() {
    invalidated_ = true;
    for (const auto& task : tasks_) {
        task->cancel();
    }
    // The delegate goes at once if nothing is running; otherwise it stays to receive the cancelled
    // completions, the last of which releases it.
    releaseDelegateWhenDone();
}

void URLSession::waitForTasks() {
    for (const auto& task : tasks_) {
        task->waitUntilFinished();
    }
}

void URLSession::taskDidComplete() {
    --running_;
    releaseDelegateWhenDone();
}

void URLSession::releaseDelegateWhenDone() {
    // Called both on invalidation and after each completion, since either may be the last
    // condition to be met. Tasks never resumed aren't counted and don't hold the delegate back.
    if (invalidated_ && running_ <= 0) {
        delegate_.reset();
    }
}

} // namespace plat
