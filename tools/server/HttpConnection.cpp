/*
 * Runs one client connection as a state machine, driven by readiness events and a clock passed in
 * from outside. Bytes are gathered while reading until a whole request is there; the owner then
 * fetches it with TakeRequest and returns the result through Answer, which starts the writing.
 * After that the connection goes back to reading, or lingers briefly before it ends. Done is only
 * a mark, and the socket is closed by the destructor. The socket must be non-blocking, since
 * reading goes on until it reports that nothing is left.
 */
#include "tools/server/HttpConnection.h"

#include <sys/epoll.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace guide::server {

namespace {

constexpr std::size_t ReadChunk = 64 * 1024;
// Per readable event, so that one fast sender does not keep the loop to itself.
constexpr std::size_t ReadPerEvent = 1024 * 1024;
// After a refusal or a closing answer the rest of the request is read and dropped a little
// while, so that the client gets the answer rather than a reset.
constexpr std::chrono::milliseconds LingerTime{2000};
constexpr std::uint64_t LingerBytes = 1024 * 1024;
// A connection whose answer never comes is held at most this long.
constexpr std::chrono::minutes HoldTime{10};

} // namespace

// Takes over the socket, which the destructor closes. The time for the first request runs from
// here, not from its first byte.
HttpConnection::HttpConnection(int fd, const Limits& limits, Clock::time_point now)
    : fd_(fd), limits_(limits) {
    readDeadline_ = now + limits_.RequestTimeout;
}

HttpConnection::~HttpConnection() {
    close(fd_);
}

std::uint32_t HttpConnection::Interest() const {
    switch (state_) {
    case State::Reading:
    case State::Holding:
    case State::Lingering:
        return EPOLLIN;
    case State::Writing:
        // During a pause no event is asked for: a socket with room is writable all the time and
        // would wake the loop for nothing. The end of the pause comes through NextDeadline.
        return pausedUntil_ ? 0u : static_cast<std::uint32_t>(EPOLLOUT);
    default:
        return 0;
    }
}

HttpConnection::Clock::time_point HttpConnection::NextDeadline() const {
    switch (state_) {
    case State::Reading:
        return readDeadline_;
    case State::Writing:
        return pausedUntil_ ? *pausedUntil_ : stallDeadline_;
    case State::Holding:
    case State::Lingering:
        return dropUntil_;
    default:
        // While a request is being handled there is no deadline, so this class does not cut off a
        // slow handler.
        return Clock::time_point::max();
    }
}

void HttpConnection::OnReadable(Clock::time_point now) {
    if (state_ != State::Reading && state_ != State::Holding && state_ != State::Lingering) {
        return;
    }
    char chunk[ReadChunk];
    std::size_t total = 0;
    while (total < ReadPerEvent) {
        ssize_t n = recv(fd_, chunk, sizeof(chunk), 0);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        }
        if (n <= 0) {
            state_ = State::Done; // the client went away, or the socket failed
            return;
        }
        total += static_cast<std::size_t>(n);
        if (state_ == State::Holding || state_ == State::Lingering) {
            dropped_ += static_cast<std::uint64_t>(n);
            // Only lingering is bounded by bytes; a held connection goes on dropping input until
            // its time is up.
            if (state_ == State::Lingering && dropped_ > LingerBytes) {
                state_ = State::Done;
                return;
            }
            continue;
        }
        // The first byte of a request changes the long idle wait into the request's own time
        // limit. Later bytes do not extend it, so a client that sends slowly cannot keep the
        // connection open without end.
        if (idle_) {
            idle_ = false;
            readDeadline_ = now + limits_.RequestTimeout;
        }
        in_.append(chunk, static_cast<std::size_t>(n));
        // Applies only until the head is parsed, since after that the buffer may rightly grow
        // larger with the body.
        if (in_.size() > limits_.MaxHeadBytes && !head_) {
            break; // Advance refuses it
        }
    }
    if (state_ == State::Reading) {
        Advance(now);
    }
}

void HttpConnection::Advance(Clock::time_point now) {
    if (!head_) {
        // Blank lines before a request line are allowed.
        std::size_t blanks = 0;
        // Comparing at the very end of the buffer is allowed and simply finds no match, so the
        // loop also stops when there are only blank lines.
        while (in_.compare(blanks, 2, "\r\n") == 0) {
            blanks += 2;
        }
        if (blanks > 0) {
            in_.erase(0, blanks);
            scanned_ = 0;
        }
        std::size_t end = FindHeadEnd(in_, scanned_);
        if (end == std::string::npos) {
            // Remembers how far the search came, so the next call need not go through the whole
            // buffer again.
            scanned_ = in_.size();
            if (in_.size() > limits_.MaxHeadBytes) {
                Refuse(431, now);
            }
            return;
        }
        // A head may arrive complete and still be too long, because one read can bring more than
        // the limit; the test above sees only unfinished heads.
        if (end > limits_.MaxHeadBytes) {
            Refuse(431, now);
            return;
        }
        head_ = ParseRequestHead(std::string_view(in_).substr(0, end));
        headBytes_ = end;
        // Kept apart from the head, because the log entry is written in Answer, when the head has
        // already been given up. They are set before the refusals below so that those are logged
        // with their path.
        method_ = head_->Request.Method.empty() ? "-" : head_->Request.Method;
        path_ = head_->Request.Path.empty() ? "-" : head_->Request.Path;
        if (head_->RefuseWith) {
            Refuse(head_->RefuseWith, now);
            return;
        }
        // Has to come before the reserve below, so that a length the client merely claims is not
        // used to ask for memory beyond the limit.
        if (limits_.BodyLimit && head_->BodyLength > limits_.BodyLimit(head_->Request)) {
            Refuse(413, now);
            return;
        }
        // The body's room at once, so that it is not copied as it grows (pages are used only as
        // it arrives).
        in_.reserve(headBytes_ + static_cast<std::size_t>(head_->BodyLength));
        // A client whose body is already here no longer waits for the line, so it is left out.
        if (head_->ExpectsContinue && in_.size() - headBytes_ < head_->BodyLength) {
            const std::string& line = HttpAnswer::ContinueLine();
            // A partly sent line also ends the connection, as there is no state in which its rest
            // could be sent later.
            if (send(fd_, line.data(), line.size(), MSG_NOSIGNAL | MSG_DONTWAIT) !=
                static_cast<ssize_t>(line.size())) {
                state_ = State::Done;
                return;
            }
        }
    }
    if (in_.size() - headBytes_ < head_->BodyLength) {
        return;
    }
    HttpRequest request = std::move(head_->Request);
    std::size_t length = static_cast<std::size_t>(head_->BodyLength);
    // Usually the buffer holds just this request and can be moved into the body without a copy.
    // Otherwise, with a head of 100 bytes, a body of 20 and 150 in the buffer, the last 30 stay as
    // the start of the next request.
    if (in_.size() == headBytes_ + length) {
        in_.erase(0, headBytes_);
        request.Body = std::move(in_);
        in_.clear();
    } else {
        request.Body = in_.substr(headBytes_, length);
        in_.erase(0, headBytes_ + length);
    }
    keepAlive_ = head_->KeepAlive;
    head_.reset();
    scanned_ = 0;
    ready_ = std::move(request);
    // From here reading stops, so further input waits in the socket until the answer is out.
    state_ = State::Handling;
}

std::optional<HttpRequest> HttpConnection::TakeRequest() {
    std::optional<HttpRequest> request = std::move(ready_);
    // A moved-from optional still counts as filled, so without the reset a second call would hand
    // out an empty request.
    ready_.reset();
    return request;
}

// The rest of the refused request cannot be told from a new one, so the buffer is dropped and the
// connection is not kept. The status is passed by value because it may come from the head that is
// reset here.
void HttpConnection::Refuse(int status, Clock::time_point now) {
    head_.reset();
    in_.clear();
    keepAlive_ = false;
    Answer(HttpAnswer::Refusal(status), now);
}

void HttpConnection::Answer(HttpAnswer answer, Clock::time_point now) {
    if (limits_.Logged) {
        limits_.Logged(method_, path_, answer.Hold ? 0 : answer.Status);
    }
    answer_ = std::move(answer);
    if (answer_.Hold) {
        state_ = State::Holding;
        dropUntil_ = now + HoldTime;
        return;
    }
    state_ = State::Writing;
    headSent_ = 0;
    payloadSent_ = 0;
    pieceLeft_ = answer_.PieceBytes;
    pausedUntil_.reset();
    if (answer_.DelayFirst.count() > 0) {
        pausedUntil_ = now + answer_.DelayFirst;
    }
    stallDeadline_ = now + limits_.IdleTimeout;
    // Tries to write at once instead of waiting for an event. A short answer may thus be finished,
    // and a next request already in the buffer be parsed, before this returns, so the caller has
    // to look at the state afresh.
    if (!pausedUntil_) {
        OnWritable(now);
    }
}

// Reads errno, so it must be called straight after the failed call. True means try again; a full
// socket gives false with the state unchanged, and any other error ends the connection.
bool HttpConnection::Interrupted() {
    if (errno == EINTR) {
        return true;
    }
    if (errno != EAGAIN && errno != EWOULDBLOCK) {
        state_ = State::Done;
    }
    return false;
}

bool HttpConnection::WriteSome(Clock::time_point now) {
    // Returns true when everything is out; false when the socket is full, paused or failed.
    while (headSent_ < answer_.Head.size()) {
        ssize_t n = send(fd_, answer_.Head.data() + headSent_, answer_.Head.size() - headSent_,
                         MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0) {
            if (Interrupted()) {
                continue;
            }
            return false;
        }
        headSent_ += static_cast<std::size_t>(n);
        stallDeadline_ = now + limits_.IdleTimeout;
    }
    while (payloadSent_ < answer_.PayloadToSend) {
        // With pieces of 1000, a payload of 2500 goes out as 1000, pause, 1000, pause, 500. The
        // piece is refilled before the pause, so that writing goes on directly after it.
        if (answer_.PieceBytes > 0 && pieceLeft_ == 0) {
            pieceLeft_ = answer_.PieceBytes;
            if (answer_.PieceGap.count() > 0) {
                pausedUntil_ = now + answer_.PieceGap;
                return false;
            }
        }
        std::uint64_t want = answer_.PayloadToSend - payloadSent_;
        if (answer_.PieceBytes > 0) {
            want = std::min(want, pieceLeft_);
        }
        ssize_t n;
        if (payloadSent_ < answer_.Body.size()) {
            want = std::min<std::uint64_t>(want, answer_.Body.size() - payloadSent_);
            n = send(fd_, answer_.Body.data() + payloadSent_, static_cast<std::size_t>(want),
                     MSG_NOSIGNAL | MSG_DONTWAIT);
        } else {
            // The count of sent bytes runs over the body first and then the file, so the body's
            // size is taken off to get the place in the file.
            off_t offset = static_cast<off_t>(payloadSent_ - answer_.Body.size());
            n = sendfile(fd_, answer_.FileFd, &offset,
                         static_cast<std::size_t>(std::min<std::uint64_t>(want, 1u << 30)));
            if (n == 0) {
                state_ = State::Done; // the file became shorter than announced
                return false;
            }
        }
        if (n < 0) {
            if (Interrupted()) {
                continue;
            }
            return false;
        }
        payloadSent_ += static_cast<std::uint64_t>(n);
        if (answer_.PieceBytes > 0) {
            pieceLeft_ -= static_cast<std::uint64_t>(n);
        }
        // Moves on with each bit of progress, so a slow client is kept as long as it reads at all.
        stallDeadline_ = now + limits_.IdleTimeout;
    }
    return true;
}

void HttpConnection::OnWritable(Clock::time_point now) {
    if (state_ != State::Writing || pausedUntil_) {
        return;
    }
    if (WriteSome(now)) {
        Finish(now);
    }
}

void HttpConnection::Finish(Clock::time_point now) {
    // Saved first, because the next line resets the answer, which also closes its file.
    HttpAnswer::End ending = answer_.Ending;
    answer_ = HttpAnswer{};
    if (ending == HttpAnswer::End::Abort) {
        state_ = State::Done;
        return;
    }
    if (ending == HttpAnswer::End::Close || !keepAlive_) {
        // Closes only the sending side: the client sees the end of the answer while its remaining
        // input can still be read and dropped.
        shutdown(fd_, SHUT_WR);
        state_ = State::Lingering;
        dropUntil_ = now + std::min<std::chrono::milliseconds>(LingerTime, limits_.RequestTimeout);
        dropped_ = 0;
        return;
    }
    StartNextRequest(now);
}

void HttpConnection::StartNextRequest(Clock::time_point now) {
    state_ = State::Reading;
    method_ = path_ = "-";
    // Bytes left in the buffer mean that the next request has already begun, so it gets the
    // request limit instead of the idle one.
    idle_ = in_.empty();
    readDeadline_ = now + (idle_ ? limits_.IdleTimeout : limits_.RequestTimeout);
    if (!in_.empty()) {
        Advance(now); // a request sent before the answer came
    }
}

void HttpConnection::OnTimer(Clock::time_point now) {
    switch (state_) {
    case State::Reading:
        if (now >= readDeadline_) {
            if (idle_) {
                state_ = State::Done; // a kept-alive connection that stays quiet
            } else {
                // A request begun but not completed in time gets an answer, unlike a quiet
                // connection, which just ends.
                Refuse(408, now);
            }
        }
        break;
    case State::Writing:
        if (pausedUntil_ && now >= *pausedUntil_) {
            // Must be cleared before OnWritable, which returns at once during a pause. The stall
            // deadline is renewed because the pause may have lasted longer than it.
            pausedUntil_.reset();
            stallDeadline_ = now + limits_.IdleTimeout;
            OnWritable(now);
        } else if (!pausedUntil_ && now >= stallDeadline_) {
            state_ = State::Done; // the client stopped reading
        }
        break;
    case State::Holding:
    case State::Lingering:
        if (now >= dropUntil_) {
            state_ = State::Done;
        }
        break;
    default:
        break;
    }
}

} // namespace guide::server
