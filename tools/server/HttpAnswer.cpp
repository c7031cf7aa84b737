/*
 * Turns a handler's response into what a connection needs for sending: the finished head, the
 * payload in memory or as an open file, and the pauses and ending that go with it. Nothing is sent
 * here. The open file belongs to one answer at a time, which is why moving and destroying are
 * written out. Faults that concern lengths are settled here by letting the announced and the sent
 * size differ.
 */
#include "tools/server/HttpAnswer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <utility>

namespace guide::server {

namespace {

// The length is the one announced to the client; the caller decides separately how many bytes
// really follow.
std::string HeadText(int status, const std::string& contentType, std::uint64_t length, bool close) {
    return "HTTP/1.1 " + std::to_string(status) + " " + ReasonPhrase(status) +
           "\r\nContent-Type: " + contentType + "\r\nContent-Length: " + std::to_string(length) +
           "\r\nConnection: " + (close ? "close" : "keep-alive") + "\r\n\r\n";
}

} // namespace

HttpAnswer::HttpAnswer(HttpAnswer&& other) noexcept {
    *this = std::move(other);
}

HttpAnswer& HttpAnswer::operator=(HttpAnswer&& other) noexcept {
    if (this != &other) {
        if (FileFd >= 0) {
            close(FileFd);
        }
        Status = other.Status;
        Head = std::move(other.Head);
        Body = std::move(other.Body);
        // Leaves -1 behind, so the destructor of the moved-from answer does not close the file
        // that now belongs here.
        FileFd = std::exchange(other.FileFd, -1);
        FileBytes = other.FileBytes;
        PayloadToSend = other.PayloadToSend;
        Hold = other.Hold;
        DelayFirst = other.DelayFirst;
        PieceGap = other.PieceGap;
        PieceBytes = other.PieceBytes;
        Ending = other.Ending;
    }
    return *this;
}

HttpAnswer::~HttpAnswer() {
    if (FileFd >= 0) {
        close(FileFd);
    }
}

HttpAnswer HttpAnswer::Refusal(int status) {
    HttpAnswer answer;
    answer.Status = status;
    answer.Body = std::string(ReasonPhrase(status)) + "\n";
    answer.Head = HeadText(status, "text/plain", answer.Body.size(), true);
    answer.PayloadToSend = answer.Body.size();
    answer.Ending = End::Close;
    return answer;
}

const std::string& HttpAnswer::ContinueLine() {
    static const std::string line = "HTTP/1.1 100 Continue\r\n\r\n";
    return line;
}

HttpAnswer HttpAnswer::For(const HttpRequest& request, HttpResponse response, bool keepAlive) {
    HttpAnswer answer;
    answer.Status = response.Status;
    switch (response.How) {
    case Delivery::NoAnswer:
        answer.Hold = true;
        return answer;
    case Delivery::Garbage: {
        static const char garbage[] = "\x16\x03\x01\x00\xff garbage, not an HTTP answer \x00\x7f\x80\r\n\r\n";
        // The length is given because the text contains zero bytes, at which a plain C string
        // would end; the minus one leaves out the terminator.
        answer.Head.assign(garbage, sizeof(garbage) - 1);
        answer.Ending = End::Abort;
        return answer;
    }
    case Delivery::Delay:
        answer.DelayFirst = response.DelayMs;
        break;
    case Delivery::Trickle:
        answer.PieceGap = response.DelayMs;
        answer.PieceBytes = response.TrickleBytes;
        break;
    default:
        break;
    }

    std::uint64_t size = response.Body.size();
    if (!response.File.empty()) {
        int fd = open(response.File.c_str(), O_RDONLY | O_CLOEXEC);
        struct stat info {};
        if (fd < 0 || fstat(fd, &info) != 0) {
            if (fd >= 0) {
                close(fd);
            }
            // A fresh answer is built, so a delay or trickle set above does not carry over to the
            // 404.
            HttpAnswer missing;
            missing.Status = 404;
            missing.Body = "Not Found\n";
            missing.Head = HeadText(404, "text/plain; charset=utf-8", missing.Body.size(), !keepAlive);
            missing.PayloadToSend = missing.Body.size();
            missing.Ending = keepAlive ? End::KeepAlive : End::Close;
            return missing;
        }
        answer.FileFd = fd;
        answer.FileBytes = static_cast<std::uint64_t>(info.st_size);
        size = answer.FileBytes;
    } else {
        answer.Body = std::move(response.Body);
    }
    bool broken = response.How == Delivery::BadLength || response.How == Delivery::DropMidBody;
    // A body of 1000 bytes is announced as 3024 for a bad length; the added 1024 keeps the
    // announcement wrong for an empty body too.
    std::uint64_t announced = response.How == Delivery::BadLength ? size * 2 + 1024 : size;
    answer.Head = HeadText(response.Status, response.ContentType, announced, broken || !keepAlive);
    // HEAD announces the full size but sends no payload. A dropped body of 1000 bytes is announced
    // in full and stops after 500.
    answer.PayloadToSend = request.Method == "HEAD"                ? 0
                           : response.How == Delivery::DropMidBody ? size / 2
                                                                   : size;
    // A broken answer has to end in an abort: the client still waits for the bytes announced, so a
    // further answer on this connection would be taken for the rest of the body.
    answer.Ending = broken ? End::Abort : keepAlive ? End::KeepAlive : End::Close;
    return answer;
}

} // namespace guide::server
