#pragma once

#include "platform/core/URLError.h"
#include "platform/core/URLResponse.h"
#include "platform/core/Value.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plat {

class URLSession;
class URLSessionDataTask;

// What a URL session tells its delegate, on the session's delegate queue (the main operation
// queue), in the order it happened. Each has a default that lets the load go on.
class URLSessionDelegate {
public:
    enum class ResponseDisposition { kCancel, kAllow };
    enum class ChallengeDisposition {
        kUseCredential,
        kPerformDefaultHandling,
        kCancelAuthenticationChallenge,
    };
    struct Credential {
        enum class Persistence { kNone, kForSession };
        std::string user;
        std::string password;
        Persistence persistence = Persistence::kForSession;
    };
    // An HTTP server asks for a user and password ("HTTPBasic", "HTTPDigest" or "HTTPAuth" for
    // any other scheme). Server trust is never asked: certificates are always checked.
    struct AuthenticationChallenge {
        std::string authenticationMethod;
        std::string host;
        long previousFailureCount = 0;
    };
    using ResponseHandler = std::function<void(ResponseDisposition)>;
    using ChallengeHandler =
        std::function<void(ChallengeDisposition, const std::optional<Credential>&)>;

    virtual ~URLSessionDelegate() = default;

    // The last event of a task: no error for a finished load.
    virtual void didCompleteWithError(URLSession&, URLSessionDataTask&,
                                      const std::optional<URLError>&) {}
    // The handler must be called once (later calls are ignored); an uncalled handler leaves
    // the task waiting until it is cancelled.
    virtual void didReceiveChallenge(URLSession&, URLSessionDataTask&,
                                     const AuthenticationChallenge&, ChallengeHandler handler) {
        handler(ChallengeDisposition::kPerformDefaultHandling, std::nullopt);
    }
    virtual void didReceiveResponse(URLSession&, URLSessionDataTask&, const URLResponse&,
                                    ResponseHandler handler) {
        handler(ResponseDisposition::kAllow);
    }
    virtual void didReceiveData(URLSession&, URLSessionDataTask&, const Value::Data&) {}
    virtual void didSendBodyData(URLSession&, URLSessionDataTask&, std::int64_t /*bytesSent*/,
                                 std::int64_t /*totalBytesSent*/,
                                 std::int64_t /*totalBytesExpectedToSend*/) {}
};

} // namespace plat
