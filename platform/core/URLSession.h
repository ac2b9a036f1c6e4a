#pragma once

#include "platform/core/URLRequest.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace plat {

class URLSession;
class URLSessionDelegate;

// Bounds of one load: what comes from a server must not run away.
struct URLSessionLimits {
    std::size_t maxBodyBytes = std::size_t{1} << 30; // a body kept in memory
    long maxRedirects = 10;                          // http and https only
    long maxChallenges = 3;                          // credentials tried per task
    std::size_t maxHeaderFields = 1000;              // per response
};

// The user and password a URL carries ("http://user:pw@host/"), percent escapes decoded;
// nothing when it has no user name.
struct URLUserInfo {
    std::string user;
    std::string password;
};
std::optional<URLUserInfo> userInfoOfURL(std::string_view url);

// One load of a URL session (libcurl on a thread of its own). Its events reach the session's
// delegate on the main operation queue. The request keeps the URL as given; a user and password
// in it are never sent unasked: they serve only the delegate's answer to a challenge.
class URLSessionDataTask {
    struct Key {
        explicit Key() = default;
    };

public:
    enum class State { kSuspended, kRunning, kCanceling, kCompleted };
    struct Core;

    // Made by URLSession::dataTaskWithRequest only.
    URLSessionDataTask(Key, std::shared_ptr<Core> core);
    ~URLSessionDataTask(); // cancels a load still going and waits for its thread
    URLSessionDataTask(const URLSessionDataTask&) = delete;
    URLSessionDataTask& operator=(const URLSessionDataTask&) = delete;

    const URLRequest& originalRequest() const;
    State state() const;
    // Main thread: starts the load; nothing for a task already started.
    void resume();
    // Any thread: the load stops and completes with URLError::kCancelled.
    void cancel();
    // Blocks until the load's thread has ended (its events may still wait on the queue).
    void waitUntilFinished();

private:
    friend class URLSession;

    std::shared_ptr<Core> core_;
    std::thread thread_;
    std::mutex threadMutex_;
};

// A URL session with the default configuration: http, https (certificates always checked) and
// file URLs; redirects only between http and https. It holds its delegate until it is
// invalidated and the tasks it ran have delivered their completion. Main thread.
class URLSession : public std::enable_shared_from_this<URLSession> {
    struct PassKey {};

public:
    static std::shared_ptr<URLSession>
    sessionWithDelegate(std::shared_ptr<URLSessionDelegate> delegate,
                        const URLSessionLimits& limits = {});

    URLSession(PassKey, std::shared_ptr<URLSessionDelegate> delegate,
               const URLSessionLimits& limits);
    ~URLSession();
    URLSession(const URLSession&) = delete;
    URLSession& operator=(const URLSession&) = delete;

    // Null once the session is invalidated.
    std::shared_ptr<URLSessionDataTask> dataTaskWithRequest(const URLRequest& request);
    // Started tasks finish; then the delegate is let go.
    void finishTasksAndInvalidate();
    // Started tasks are cancelled; then the delegate is let go.
    void invalidateAndCancel();
    bool isInvalidated() const { return invalidated_; }
    // Blocks until every started task's thread has ended.
    void waitForTasks();

    // Used by the tasks' events on the main thread.
    std::shared_ptr<URLSessionDelegate> delegate() const { return delegate_; }
    void taskDidStart() { ++running_; }
    void taskDidComplete();

private:
    void releaseDelegateWhenDone();

    std::shared_ptr<URLSessionDelegate> delegate_;
    URLSessionLimits limits_;
    std::vector<std::shared_ptr<URLSessionDataTask>> tasks_;
    long running_ = 0; // started tasks whose completion has not been delivered
    bool invalidated_ = false;
};

} // namespace plat
