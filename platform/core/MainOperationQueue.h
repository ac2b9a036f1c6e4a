#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>

namespace plat {

// The main thread's operation queue: any thread adds operations, the main thread runs them in
// the order added whenever its run loop fires timers (every run-loop pass and every pass of a
// modal run or session).
class MainOperationQueue {
public:
    static MainOperationQueue& shared();

    MainOperationQueue() = default;
    MainOperationQueue(const MainOperationQueue&) = delete;
    MainOperationQueue& operator=(const MainOperationQueue&) = delete;

    // Any thread.
    void addOperation(std::function<void()> operation);
    // Main thread: runs what was added before the call (an operation that adds another leaves
    // it for the next pass) and answers how many ran. An operation that throws is dropped, and
    // the exception goes on once the others have run.
    std::size_t runPendingOperations();
    // Waits up to the limit for an operation to be added; true when one is pending.
    bool waitForOperations(std::chrono::milliseconds limit);
    std::size_t operationCount() const;

private:
    mutable std::mutex mutex_;
    std::condition_variable added_;
    std::deque<std::function<void()>> pending_;
};

} // namespace plat
