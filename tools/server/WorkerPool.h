#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

namespace guide::server {

// A fixed number of threads that run posted jobs in order of posting. Bulk jobs (long writes such
// as statistics uploads) run on all threads but one, so a quick job never waits behind a queue
// of bulk ones; with a single thread, everything takes turns on it.
class WorkerPool {
public:
    explicit WorkerPool(int threads);
    // Lets the running jobs end, drops the waiting ones and joins the threads.
    ~WorkerPool();
    WorkerPool(const WorkerPool&) = delete;
    WorkerPool& operator=(const WorkerPool&) = delete;

    void Post(std::function<void()> job, bool bulk = false);

private:
    struct Job {
        std::uint64_t Order = 0;
        std::function<void()> Run;
    };

    void Work();
    bool BulkMayStart() const { return !bulk_.empty() && bulkRunning_ < bulkLimit_; }

    std::mutex lock_;
    std::condition_variable ready_;
    std::deque<Job> quick_, bulk_;
    std::uint64_t posted_ = 0;
    int bulkRunning_ = 0;
    int bulkLimit_ = 1;
    bool stopping_ = false;
    std::vector<std::thread> threads_;
};

} // namespace guide::server
