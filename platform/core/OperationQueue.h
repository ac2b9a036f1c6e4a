#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {

// A small pool of worker threads that runs added operations in any order. Threads are started
// on demand, up to the maximum. An operation that throws counts as failed and the others go
// on. The destructor finishes what was added and joins the workers.
class OperationQueue {
public:
    // 0: one thread per hardware thread (at least one).
    explicit OperationQueue(std::size_t maxConcurrent = 0);
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void addOperation(std::function<void()> operation);

    // Blocks until every operation added so far has finished.
    void waitUntilAllOperationsAreFinished();
    // The same with a limit; false when operations were still pending at the limit.
    bool waitUntilAllOperationsAreFinished(std::chrono::milliseconds limit);

    std::size_t operationCount() const; // queued or running
    std::size_t failedOperationCount() const;
    std::size_t maxConcurrent() const { return maxConcurrent_; }

private:
    void work();

    const std::size_t maxConcurrent_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<std::function<void()>> pending_;
    std::vector<std::thread> workers_;
    std::size_t running_ = 0;
    std::size_t waitingWorkers_ = 0;
    std::size_t failed_ = 0;
    bool stopping_ = false;
};

} // namespace plat
