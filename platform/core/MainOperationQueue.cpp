/*
 * Collects operations from any thread and runs them, in the order added, on whichever thread calls
 * for it.
 */
#include "platform/core/MainOperationQueue.h"

#include <exception>
#include <utility>

namespace plat {

MainOperationQueue& MainOperationQueue::shared() {
    static MainOperationQueue queue;
    return queue;
}

void MainOperationQueue::addOperation(std::function<void()> operation) {
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(operation));
    }
    added_.notify_all();
}

std::size_t MainOperationQueue::runPendingOperations() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Taking the whole batch lets operations run without the lock, so they may add others;
        // those wait for the next call.
        batch.swap(pending_);
    }
    std::exception_ptr first;
    std::size_t ran = 0;
    for (auto& operation : batch) {
        try {
            operation();
        } catch (...) {
            // One failing operation does not stop the rest; the first exception is rethrown after
            // the batch, in place of the count.
            if (!first) {
                first = std::current_exception();
            }
        }
        ++ran;
    }
    if (first) {
        std::rethrow_exception(first);
    }
    return ran;
}

bool MainOperationQueue::waitForOperations(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    // The condition also covers operations added before the wait began.
    return added_.wait_for(lock, limit, [this] { return !pending_.empty(); });
}

std::size_t MainOperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size();
}

} // namespace plat
