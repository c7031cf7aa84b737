#pragma once

#include "tools/server/HttpMessage.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace guide::server {

// An answer ready to go out on a connection: the bytes of its head, the body from memory and
// from an open file, and how it is to be delivered (the fault kinds included). Moves only; the
// file is closed with it.
struct HttpAnswer {
    enum class End { KeepAlive, Close, Abort }; // Close: after the client has had the answer; Abort: at once

    int Status = 0;
    std::string Head;
    std::string Body;
    int FileFd = -1;
    std::uint64_t FileBytes = 0;
    std::uint64_t PayloadToSend = 0; // of Body then file bytes; less than both when the fault drops the end
    bool Hold = false;               // answer never: read and drop until the client goes
    std::chrono::milliseconds DelayFirst{0};
    std::chrono::milliseconds PieceGap{0};
    std::uint64_t PieceBytes = 0; // 0: no pieces
    End Ending = End::KeepAlive;

    HttpAnswer() = default;
    HttpAnswer(HttpAnswer&& other) noexcept;
    HttpAnswer& operator=(HttpAnswer&& other) noexcept;
    HttpAnswer(const HttpAnswer&) = delete;
    HttpAnswer& operator=(const HttpAnswer&) = delete;
    ~HttpAnswer();

    // The handler's response to `request`, with its file opened (404 when it cannot be).
    static HttpAnswer For(const HttpRequest& request, HttpResponse response, bool keepAlive);
    // A short text answer that refuses a request and closes the connection.
    static HttpAnswer Refusal(int status);
    // "100 Continue" before the body.
    static const std::string& ContinueLine();
};

} // namespace guide::server
