/*
 * Tests a queue that runs operations on a limited number of threads. Work is added, a wait blocks
 * until it is finished, and the results are read afterwards. Captured locals are shared with the
 * workers, so they must outlive the operations that use them.
 */
#include "platform/core/OperationQueue.h"

#include <atomic>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {

TEST(OperationQueue, WaitReturnsAfterEveryOperationRan) {
    for (std::size_t threads : {1u, 2u, 8u}) {
        SCOPED_TRACE(threads);
        plat::OperationQueue queue(threads);
        std::vector<int> results(200, 0);
        for (std::size_t i = 0; i < results.size(); ++i) {
            // The index is captured by value and each operation writes its own element, so no lock
            // is needed as long as the vector keeps its size.
            queue.addOperation([&results, i] { results[i] = static_cast<int>(i) * 2; });
        }
        queue.waitUntilAllOperationsAreFinished();
        EXPECT_EQ(queue.operationCount(), 0u);
        for (std::size_t i = 0; i < results.size(); ++i) {
            ASSERT_EQ(results[i], static_cast<int>(i) * 2) << i;
        }
    }
}

TEST(OperationQueue, RunsNoMoreThanItsMaximumAtOnce) {
    plat::OperationQueue queue(3);
    std::atomic<int> now{0};
    std::atomic<int> peak{0};
    for (int i = 0; i < 30; ++i) {
        queue.addOperation([&] {
            const int n = ++now;
            int seen = peak.load();
            // Raises the peak without losing a larger value: a failed exchange reloads seen, and
            // the loop ends once seen is at least n.
            while (n > seen && !peak.compare_exchange_weak(seen, n)) {
            }
            // The pause makes operations overlap; without it they might finish one by one and hide
            // an exceeded limit.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            --now;
        });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_LE(peak.load(), 3);
    EXPECT_GE(peak.load(), 1);
}

TEST(OperationQueue, ThrowingOperationCountsAsFailedAndOthersGoOn) {
    plat::OperationQueue queue(2);
    std::atomic<int> done{0};
    queue.addOperation([] { throw std::runtime_error("boom"); });
    for (int i = 0; i < 10; ++i) {
        queue.addOperation([&] { ++done; });
    }
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(done.load(), 10);
    EXPECT_EQ(queue.failedOperationCount(), 1u);
}

TEST(OperationQueue, LimitedWaitReportsUnfinishedWork) {
    plat::OperationQueue queue(1);
    std::atomic<bool> release{false};
    queue.addOperation([&] {
        while (!release) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    // The single operation spins until release is set, so this wait runs out and returns false.
    EXPECT_FALSE(queue.waitUntilAllOperationsAreFinished(std::chrono::milliseconds(20)));
    release = true;
    EXPECT_TRUE(queue.waitUntilAllOperationsAreFinished(std::chrono::seconds(30)));
}

TEST(OperationQueue, EmptyQueueIsFinishedAndDestructorFinishesWork) {
    std::atomic<int> done{0};
    {
        plat::OperationQueue queue(2);
        queue.waitUntilAllOperationsAreFinished();
        for (int i = 0; i < 20; ++i) {
            queue.addOperation([&] { ++done; });
        }
        queue.addOperation(nullptr);
    }
    // Read after the block, once the destructor has run the remaining work. The null operation
    // adds nothing to the count.
    EXPECT_EQ(done.load(), 20);
}

} // namespace
