/*
 * Each thread loops in Work: it sleeps on ready_ until a job may start, takes it under lock_ and
 * runs it with the lock released. Post stamps jobs with a rising number, by which Work finds the
 * older head of the two queues. bulkRunning_, also under lock_, holds bulk jobs to their limit.
 */
#include "tools/server/WorkerPool.h"

#include <algorithm>

namespace guide::server {

WorkerPool::WorkerPool(int threads) : bulkLimit_(std::max(1, threads - 1)) {
    for (int i = 0; i < threads; ++i) {
        threads_.emplace_back([this] { Work(); });
    }
}

WorkerPool::~WorkerPool() {
    {
        std::lock_guard guard(lock_);
        stopping_ = true;
        quick_.clear();
        bulk_.clear();
    }
    ready_.notify_all();
    for (auto& thread : threads_) {
        thread.join();
    }
}

void WorkerPool::Post(std::function<void()> job, bool bulk) {
    {
        std::lock_guard guard(lock_);
        (bulk ? bulk_ : quick_).push_back({posted_++, std::move(job)});
    }
    ready_.notify_one();
}

void WorkerPool::Work() {
    while (true) {
        Job job;
        bool bulk = false;
        {
            std::unique_lock guard(lock_);
            ready_.wait(guard, [this] { return stopping_ || !quick_.empty() || BulkMayStart(); });
            if (stopping_) {
                return;
            }
            // With quick 5 and bulk 3 waiting, bulk 3 goes first, but quick 5 does while
            // bulkRunning_ equals bulkLimit_. If no bulk job may start, the wait above ensures
            // that quick_ has one.
            bulk = BulkMayStart() && (quick_.empty() || bulk_.front().Order < quick_.front().Order);
            std::deque<Job>& from = bulk ? bulk_ : quick_;
            job = std::move(from.front());
            from.pop_front();
            bulkRunning_ += bulk ? 1 : 0;
        }
        job.Run();
        if (bulk) {
            {
                std::lock_guard guard(lock_);
                --bulkRunning_;
            }
            ready_.notify_one(); // a bulk job that waited for the limit may start now
        }
    }
}

} // namespace guide::server
