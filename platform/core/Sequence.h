#pragma once

#include <coroutine>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {

class FrameLoop;
class SequenceHost;
class SequenceScheduler;

// State shared by every coroutine frame of one started sequence (the root and the
// sequences it awaits). The scheduler holds it weakly, so a stopped sequence is never resumed.
struct SequenceContext {
    SequenceScheduler* Scheduler = nullptr;
    SequenceHost* Host = nullptr;
    int Id = 0;
    double VirtualTime = 0; // the moment the sequence is at: exact for chained waits
    bool Running = false;
    bool Finished = false;
    bool StopRequested = false;
};

// A step sequence: a move-only coroutine that starts lazily and owns its frame.
// Started on a host, it runs its first part at once; awaited from another sequence,
// it runs inside that one and resumes it when it ends.
class Sequence {
public:
    struct promise_type {
        Sequence get_return_object() { return Sequence(std::coroutine_handle<promise_type>::from_promise(*this)); }
        std::suspend_always initial_suspend() noexcept { return {}; }
        struct FinalAwaiter {
            bool await_ready() noexcept { return false; }
            std::coroutine_handle<> await_suspend(std::coroutine_handle<promise_type> h) noexcept;
            void await_resume() noexcept {}
        };
        FinalAwaiter final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { Exception = std::current_exception(); }

        std::coroutine_handle<> Continuation;
        std::exception_ptr Exception;
        std::shared_ptr<SequenceContext> Context;
    };
    using Handle = std::coroutine_handle<promise_type>;

    Sequence() = default;
    explicit Sequence(Handle h) : handle_(h) {}
    Sequence(Sequence&& other) noexcept : handle_(other.handle_) { other.handle_ = nullptr; }
    Sequence& operator=(Sequence&& other) noexcept;
    Sequence(const Sequence&) = delete;
    Sequence& operator=(const Sequence&) = delete;
    ~Sequence();

    bool Valid() const { return static_cast<bool>(handle_); }
    bool Done() const { return !handle_ || handle_.done(); }

    struct Awaiter {
        Handle Child;
        bool await_ready() const noexcept { return !Child || Child.done(); }
        template <typename P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> parent) noexcept {
            Child.promise().Continuation = parent;
            Child.promise().Context = parent.promise().Context;
            return Child;
        }
        void await_resume();
    };
    Awaiter operator co_await() && noexcept { return Awaiter{handle_}; }

private:
    friend class SequenceHost;
    Handle handle_;
};

// Identifies one started sequence on its host.
struct SequenceHandle {
    int Id = 0;
    bool Valid() const { return Id != 0; }
};

// Owns started sequences. A sequence ends when it completes, when it is stopped by
// handle, when StopAll runs (the UI calls it on deactivation) or when the host goes away.
class SequenceHost {
public:
    explicit SequenceHost(SequenceScheduler& scheduler);
    SequenceHost(); // on the current platform's scheduler
    ~SequenceHost();
    SequenceHost(const SequenceHost&) = delete;
    SequenceHost& operator=(const SequenceHost&) = delete;

    SequenceHandle Start(Sequence sequence);
    void Stop(SequenceHandle handle);
    void StopAll();
    bool IsRunning(SequenceHandle handle) const;
    size_t RunningCount() const;

    SequenceScheduler& Scheduler() const { return *scheduler_; }

private:
    friend class SequenceScheduler;
    struct Root {
        Sequence Body;
        std::shared_ptr<SequenceContext> Context;
    };
    void AfterResume(SequenceContext& context);
    void Destroy(int id);

    SequenceScheduler* scheduler_;
    std::map<int, Root> roots_;
    int nextId_ = 1;
};

// Resumes waiting sequences in the frame loop's sequence and end-of-frame phases.
class SequenceScheduler {
public:
    explicit SequenceScheduler(FrameLoop& loop);
    ~SequenceScheduler();

    FrameLoop& Loop() const { return *loop_; }

    enum class WaitKind { Frame, EndOfFrame, Seconds, Condition };
    void Enqueue(std::weak_ptr<SequenceContext> context, std::coroutine_handle<> handle, WaitKind kind,
                 double deadline = 0, std::function<bool()> condition = {});
    // Runs a coroutine of a sequence and lets its host clean up afterwards.
    void Resume(const std::shared_ptr<SequenceContext>& context, std::coroutine_handle<> handle);
    size_t WaitingCount() const { return waiting_.size(); }

private:
    struct Waiting {
        std::weak_ptr<SequenceContext> Context;
        std::coroutine_handle<> Handle;
        WaitKind Kind;
        double Deadline;
        std::function<bool()> Condition;
        std::uint64_t Frame;
        bool EnqueuedAtEnd;
    };
    void RunSequencesPhase();
    void RunEndOfFramePhase();

    FrameLoop* loop_;
    std::vector<Waiting> waiting_;
    bool inEndPhase_ = false;
    struct Subscriptions;
    std::unique_ptr<Subscriptions> subscriptions_;
};

namespace detail {
struct WaitAwaiter {
    SequenceScheduler::WaitKind Kind;
    double Seconds = 0;
    std::function<bool()> Condition;

    bool await_ready() const noexcept { return false; }
    void await_suspend(std::coroutine_handle<Sequence::promise_type> h);
    void await_resume() const noexcept {}
};
} // namespace detail

// Waits until the next frame's sequence phase.
inline detail::WaitAwaiter NextFrame() { return {SequenceScheduler::WaitKind::Frame}; }
// Waits until the end of the current frame.
inline detail::WaitAwaiter EndOfFrame() { return {SequenceScheduler::WaitKind::EndOfFrame}; }
// Waits the given seconds of frame time, counted from the moment the sequence is at.
inline detail::WaitAwaiter WaitSeconds(double seconds) { return {SequenceScheduler::WaitKind::Seconds, seconds}; }
// Waits until the condition holds; it is tested once per frame. With g++ 12, a lambda with
// captures written inline in the co_await expression can be destroyed too early (a compiler
// fault with temporaries in co_await); name the condition in a local variable first.
inline detail::WaitAwaiter WaitUntil(std::function<bool()> condition) {
    return {SequenceScheduler::WaitKind::Condition, 0, std::move(condition)};
}

} // namespace platform
