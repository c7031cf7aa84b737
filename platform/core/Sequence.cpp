/*
 * Runs coroutines step by step on the frame loop. Start gives a sequence a shared context and
 * resumes it at once; a wait inside it reaches WaitAwaiter, which queues the innermost frame with
 * the scheduler. The two phase methods take the queue, resume what is due and put the rest back.
 * After each resume the host's AfterResume removes a sequence that finished or was asked to stop.
 * The host owns the frames while the queue holds weak context references, so a queued handle may
 * be used only after its context was locked and still has a host.
 */
#include "platform/core/Sequence.h"

#include "platform/core/FailureText.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

#include <cassert>

namespace platform {

// A child hands control straight to the frame awaiting it. A root has no continuation, so it marks
// the context finished and returns to whoever called resume. The frame stays suspended at its end,
// which keeps its promise readable until the owner destroys it.
std::coroutine_handle<> Sequence::promise_type::FinalAwaiter::await_suspend(
    std::coroutine_handle<promise_type> h) noexcept {
    auto& promise = h.promise();
    if (promise.Continuation) {
        return promise.Continuation;
    }
    if (promise.Context) {
        promise.Context->Finished = true;
    }
    return std::noop_coroutine();
}

Sequence& Sequence::operator=(Sequence&& other) noexcept {
    if (this != &other) {
        if (handle_) {
            // The frame held so far has no other owner and would leak if the handle were just
            // overwritten.
            handle_.destroy();
        }
        handle_ = other.handle_;
        other.handle_ = nullptr;
    }
    return *this;
}

Sequence::~Sequence() {
    if (handle_) {
        handle_.destroy();
    }
}

// Rethrows a child's failure at the parent's co_await, where the parent can catch it. Uncaught, it
// travels up level by level to the root's promise, and AfterResume logs it.
void Sequence::Awaiter::await_resume() {
    if (Child && Child.promise().Exception) {
        std::rethrow_exception(Child.promise().Exception);
    }
}

void detail::WaitAwaiter::await_suspend(std::coroutine_handle<Sequence::promise_type> h) {
    auto& context = h.promise().Context;
    assert(context && "a sequence waits only after it was started on a host");
    auto& scheduler = *context->Scheduler;
    double deadline = 0;
    if (Kind == SequenceScheduler::WaitKind::Seconds) {
        // Counts from the sequence's own time, not the loop's, so late frames do not add up.
        // Started at 10.0 with two waits of 0.5, a sequence resumed at 10.52 gets 11.0 as its
        // second deadline, not 11.02.
        deadline = context->VirtualTime + Seconds;
    }
    scheduler.Enqueue(context, h, Kind, deadline, std::move(Condition));
}

SequenceHost::SequenceHost(SequenceScheduler& scheduler) : scheduler_(&scheduler) {}

SequenceHost::SequenceHost() : scheduler_(&Platform::Current().Scheduler()) {}

SequenceHost::~SequenceHost() {
    // Frames are destroyed here, so nothing of theirs is resumed later.
    for (auto& [id, root] : roots_) {
        // Clearing Host tells Resume and the phase loops that the owner is gone, even where a
        // shared pointer still keeps the context alive.
        root.Context->Host = nullptr;
    }
    roots_.clear();
}

SequenceHandle SequenceHost::Start(Sequence sequence) {
    if (!sequence.Valid()) {
        return {};
    }
    // Ids begin at 1, so the 0 of a default handle matches no sequence.
    int id = nextId_++;
    auto context = std::make_shared<SequenceContext>();
    context->Scheduler = scheduler_;
    context->Host = this;
    context->Id = id;
    context->VirtualTime = scheduler_->Loop().Time();
    Sequence::Handle h = sequence.handle_;
    h.promise().Context = context;
    // The root is registered before the first resume because AfterResume finds it by id. The
    // handle h was copied beforehand and stays usable, since moving a Sequence does not move its
    // frame.
    roots_.emplace(id, Root{std::move(sequence), context});
    // A sequence without waits finishes inside this call and is already removed when Start
    // returns; IsRunning is then false for the returned handle.
    scheduler_->Resume(context, h);
    return SequenceHandle{id};
}

void SequenceHost::Stop(SequenceHandle handle) {
    auto it = roots_.find(handle.Id);
    if (it == roots_.end()) {
        return;
    }
    // A frame must not be destroyed while it executes. The flag lets AfterResume destroy it once
    // control is back in the scheduler.
    if (it->second.Context->Running) {
        // A sequence that stops itself ends when it next suspends.
        it->second.Context->StopRequested = true;
        return;
    }
    Destroy(handle.Id);
}

void SequenceHost::StopAll() {
    // Ids are collected first because Stop can erase from roots_, which would invalidate the
    // iterator of a direct loop.
    std::vector<int> ids;
    for (auto& [id, root] : roots_) {
        ids.push_back(id);
    }
    for (int id : ids) {
        Stop(SequenceHandle{id});
    }
}

bool SequenceHost::IsRunning(SequenceHandle handle) const {
    auto it = roots_.find(handle.Id);
    // A sequence that has finished or been told to stop can remain in roots_ until AfterResume, so
    // presence in the map is not enough.
    return it != roots_.end() && !it->second.Context->Finished && !it->second.Context->StopRequested;
}

size_t SequenceHost::RunningCount() const {
    size_t n = 0;
    for (auto& [id, root] : roots_) {
        n += (!root.Context->Finished && !root.Context->StopRequested) ? 1 : 0;
    }
    return n;
}

// Called after each resume. With neither flag set the sequence is merely waiting and stays. The
// caller's shared pointer keeps the context alive through Destroy.
void SequenceHost::AfterResume(SequenceContext& context) {
    if (!context.Finished && !context.StopRequested) {
        return;
    }
    auto it = roots_.find(context.Id);
    if (it == roots_.end()) {
        return;
    }
    if (context.Finished) {
        auto& promise = it->second.Body.handle_.promise();
        if (promise.Exception) {
            try {
                // Rethrowing is the way to reach the message inside an exception_ptr; the catch
                // blocks end the failure here, so it does not reach the frame loop.
                std::rethrow_exception(promise.Exception);
            } catch (const std::exception& e) {
                Log::Error(FailureText("Step sequence failed: ", e));
            } catch (...) {
                Log::Error("Step sequence failed with an unknown error");
            }
        }
    }
    Destroy(context.Id);
}

void SequenceHost::Destroy(int id) {
    // Extracting takes the entry out of the map before the frame dies, so destructors of the
    // coroutine's locals that call the host no longer find this id.
    auto node = roots_.extract(id);
    if (!node.empty()) {
        node.mapped().Context->Host = nullptr;
        // The frame goes when the node goes; the context may outlive it as a dead weak target.
    }
}

struct SequenceScheduler::Subscriptions {
    FrameLoop::Subscription Sequences;
    FrameLoop::Subscription End;
};

SequenceScheduler::SequenceScheduler(FrameLoop& loop)
    : loop_(&loop), subscriptions_(std::make_unique<Subscriptions>()) {
    subscriptions_->Sequences = loop.Subscribe(FramePhase::Sequences, [this] { RunSequencesPhase(); });
    subscriptions_->End = loop.Subscribe(FramePhase::EndOfFrame, [this] { RunEndOfFramePhase(); });
}

// Defined here because unique_ptr needs the complete Subscriptions type to delete it.
SequenceScheduler::~SequenceScheduler() = default;

// The frame number and phase flag are stored with the wait; the phase methods use them to tell
// waits of this frame from older ones.
void SequenceScheduler::Enqueue(std::weak_ptr<SequenceContext> context, std::coroutine_handle<> handle,
                                WaitKind kind, double deadline, std::function<bool()> condition) {
    waiting_.push_back(Waiting{std::move(context), handle, kind, deadline, std::move(condition),
                               loop_->FrameCount(), inEndPhase_});
}

// The handle may belong to a nested child. If that child ends, its parent continues within the
// same resume call, so control returns when the whole chain waits or ends. Host is read afterwards
// because the sequence's code may have changed it.
void SequenceScheduler::Resume(const std::shared_ptr<SequenceContext>& context, std::coroutine_handle<> handle) {
    context->Running = true;
    handle.resume();
    context->Running = false;
    if (context->Host) {
        context->Host->AfterResume(*context);
    }
}

void SequenceScheduler::RunSequencesPhase() {
    const double now = loop_->Time();
    const std::uint64_t frame = loop_->FrameCount();
    std::vector<Waiting> current;
    // Resumed sequences queue new waits in waiting_; working on a swapped-out list keeps this
    // loop's iterators valid.
    current.swap(waiting_);
    std::vector<Waiting> keep;
    for (auto& w : current) {
        auto context = w.Context.lock();
        // Waits of stopped sequences are dropped here, before their dangling handles could be
        // used.
        if (!context || !context->Host) {
            continue;
        }
        bool due = false;
        // A wait is not due in the frame that queued it: NextFrame called in frame 7 resumes in
        // frame 8. Even an elapsed deadline waits for the next frame.
        if (w.Frame < frame) {
            switch (w.Kind) {
            case WaitKind::Frame:
                due = true;
                context->VirtualTime = now;
                break;
            case WaitKind::Seconds:
                // The small tolerance absorbs rounding: 0.1 + 0.2 gives a deadline slightly above
                // 0.3, which a clock at 0.3 should still meet.
                due = now + 1e-9 >= w.Deadline;
                if (due) {
                    context->VirtualTime = w.Deadline;
                }
                break;
            case WaitKind::Condition:
                due = !w.Condition || w.Condition();
                context->VirtualTime = now;
                break;
            case WaitKind::EndOfFrame:
                break;
            }
        }
        if (due) {
            Resume(context, w.Handle);
        } else {
            keep.push_back(std::move(w));
        }
    }
    // Waits added while this phase ran are already in waiting_.
    keep.insert(keep.end(), std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
    // Kept waits precede the new ones, so sequences are resumed in the order they queued.
    waiting_.swap(keep);
}

void SequenceScheduler::RunEndOfFramePhase() {
    const std::uint64_t frame = loop_->FrameCount();
    std::vector<Waiting> current;
    current.swap(waiting_);
    std::vector<Waiting> keep;
    inEndPhase_ = true;
    for (auto& w : current) {
        auto context = w.Context.lock();
        if (!context || !context->Host) {
            continue;
        }
        // A wait queued earlier in frame 7 is due at the end of frame 7; one queued during that
        // end phase is due at the end of frame 8. This keeps a loop of EndOfFrame waits to one
        // step per frame.
        bool due = w.Kind == WaitKind::EndOfFrame && (w.Frame < frame || !w.EnqueuedAtEnd);
        if (due) {
            context->VirtualTime = loop_->Time();
            Resume(context, w.Handle);
        } else {
            keep.push_back(std::move(w));
        }
    }
    inEndPhase_ = false;
    keep.insert(keep.end(), std::make_move_iterator(waiting_.begin()), std::make_move_iterator(waiting_.end()));
    waiting_.swap(keep);
}

} // namespace platform
