/*
 * Checks how the worker pool shares its threads between bulk jobs, posted with true, and quick
 * ones. The first test parks bulk jobs on a condition variable and shows that a quick job still
 * gets through; the second posts both kinds to a single thread and reads back the order in which
 * they ran.
 */
#include "tools/server/WorkerPool.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <future>
#include <mutex>
#include <vector>

namespace {

using guide::server::WorkerPool;
using namespace std::chrono_literals;

// Bulk jobs that hold their worker until released, counting how many ran at once.
struct HeldJobs {
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;
    int running = 0, most = 0, ended = 0;

    std::function<void()> Job() {
        return [this] {
            std::unique_lock guard(lock);
            // The increment sits inside the max, so the peak counts this job too.
            most = std::max(most, ++running);
            changed.notify_all();
            changed.wait(guard, [this] { return released; });
            --running;
            ++ended;
            changed.notify_all();
        };
    }
    // The predicate runs with the lock held, so it may read the counters directly but must not
    // lock again.
    bool WaitFor(const std::function<bool()>& done) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, 10s, done);
    }
    void Release() {
        std::lock_guard guard(lock);
        released = true;
        changed.notify_all();
    }
};

TEST(WorkerPoolTest, QuickJobsRunWhileBulkJobsHoldEveryWorkerTheyMayHave) {
    HeldJobs held;
    WorkerPool pool(3);
    struct ReleaseAtEnd {
        HeldJobs& Held;
        ~ReleaseAtEnd() { Held.Release(); } // before the pool joins its threads, also after a failure
    } releaseAtEnd{held};
    for (int n = 0; n < 6; ++n) {
        pool.Post(held.Job(), true);
    }
    // Two of the three workers are now parked and four bulk jobs still wait, so the quick job
    // depends on the third worker.
    ASSERT_TRUE(held.WaitFor([&] { return held.running == 2; }));
    std::promise<void> quick;
    pool.Post([&] { quick.set_value(); });
    EXPECT_EQ(quick.get_future().wait_for(10s), std::future_status::ready)
        << "a quick job waited behind bulk ones";
    held.Release();
    ASSERT_TRUE(held.WaitFor([&] { return held.ended == 6; }));
    EXPECT_EQ(held.most, 2) << "one worker stays free of bulk jobs";
}

TEST(WorkerPoolTest, OnOneThreadBulkAndQuickJobsTakeTurnsInOrderOfPosting) {
    std::mutex lock;
    std::vector<int> order;
    std::promise<void> last;
    {
        WorkerPool pool(1);
        for (int n = 0; n < 6; ++n) {
            pool.Post(
                [&, n] {
                    std::lock_guard guard(lock);
                    order.push_back(n);
                },
                n % 2 == 0);
        }
        // Posted last on a single thread, so once it has run the six numbered jobs have run too.
        pool.Post([&] { last.set_value(); });
        ASSERT_EQ(last.get_future().wait_for(10s), std::future_status::ready);
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4, 5}));
}

} // namespace
