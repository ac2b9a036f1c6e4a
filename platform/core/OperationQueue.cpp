/*
 * Runs queued closures on worker threads that are started as work arrives. One mutex guards the
 * queue, the counters and the thread list: adding an operation starts a worker or wakes one, and
 * workers take operations from the front and run them unlocked. After destruction sets the stop
 * flag, a worker leaves only once the queue is empty.
 */
#include "platform/core/OperationQueue.h"

namespace plat {

namespace {

std::size_t defaultConcurrency() {
    const unsigned hw = std::thread::hardware_concurrency();
    // The library may answer 0 when the count is unknown, and a maximum of 0 would never start a
    // worker.
    return hw == 0 ? 1 : hw;
}

} // namespace

OperationQueue::OperationQueue(std::size_t maxConcurrent)
    : maxConcurrent_(maxConcurrent == 0 ? defaultConcurrency() : maxConcurrent) {}

OperationQueue::~OperationQueue() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    // Joined without the lock, which the workers need to drain the queue.
    for (auto& worker : workers_) {
        worker.join();
    }
}

void OperationQueue::addOperation(std::function<void()> operation) {
    if (!operation) {
        return;
    }
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(operation));
    if (waitingWorkers_ == 0 && workers_.size() < maxConcurrent_) {
        workers_.emplace_back([this] { work(); });
    } else {
        // With the pool full and no worker waiting, this wakes nobody; a busy worker finds the
        // operation on its next turn.
        wake_.notify_one();
    }
}

void OperationQueue::waitUntilAllOperationsAreFinished() {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return pending_.empty() && running_ == 0; });
}

bool OperationQueue::waitUntilAllOperationsAreFinished(std::chrono::milliseconds limit) {
    std::unique_lock lock(mutex_);
    return idle_.wait_for(lock, limit, [this] { return pending_.empty() && running_ == 0; });
}

std::size_t OperationQueue::operationCount() const {
    std::lock_guard lock(mutex_);
    return pending_.size() + running_;
}

std::size_t OperationQueue::failedOperationCount() const {
    std::lock_guard lock(mutex_);
    return failed_;
}

void OperationQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        ++waitingWorkers_;
        wake_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        --waitingWorkers_;
        if (pending_.empty()) {
            return; // stopping and nothing left
        }
        auto operation = std::move(pending_.front());
        pending_.pop_front();
        // Counted under the same lock as the removal, so a waiter never sees an empty queue and
        // nothing running while this operation is in flight.
        ++running_;
        lock.unlock();
        bool ok = true;
        // A worker thread is an entry point: nothing may escape it.
        try {
            operation();
        } catch (...) {
            ok = false;
        }
        lock.lock();
        --running_;
        if (!ok) {
            ++failed_;
        }
        if (pending_.empty() && running_ == 0) {
            idle_.notify_all();
        }
    }
}

} // namespace plat
