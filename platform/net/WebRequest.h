#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class Network;
struct RequestCallbacks;

enum class HttpMethod { Get, Post };

using HttpHeaders = std::vector<std::pair<std::string, std::string>>;

// What to send. Limits of 0 mean none; they are measured on the platform's real clock. A request
// past its time limit, or one that has received no byte of its answer for its stall limit (a long
// download that is still moving is not held to a total), ends with a network error and TimedOut().
struct WebRequestOptions {
    HttpMethod Method = HttpMethod::Get;
    std::string Url;
    HttpHeaders Headers;
    std::string Body; // sent whole with its length, never chunked
    double TimeLimitSeconds = 0;
    double StallLimitSeconds = 0;
};

// One transfer of the network service. Its state changes only while the service polls,
// once per frame on the main thread, so it reads the same everywhere within a frame.
class WebRequest {
public:
    explicit WebRequest(WebRequestOptions options) : options_(std::move(options)) {}
    ~WebRequest();
    WebRequest(const WebRequest&) = delete;
    WebRequest& operator=(const WebRequest&) = delete;

    const std::string& Url() const { return options_.Url; }
    const WebRequestOptions& Options() const { return options_; }

    bool IsDone() const { return done_; }
    // A network error (no connection, time limit, broken transfer, abort) or an HTTP error (status 400 and
    // above).
    bool HasError() const { return IsNetworkError() || IsHttpError(); }
    bool IsNetworkError() const { return !networkError_.empty(); }
    bool IsHttpError() const { return done_ && networkError_.empty() && status_ >= 400; }
    bool WasAborted() const { return aborted_; }
    bool TimedOut() const { return timedOut_; }
    // The error text, empty without an error.
    std::string Error() const;

    // The HTTP status code; 0 before an answer and for file:// reads.
    long StatusCode() const { return status_; }
    // Body bytes received so far.
    std::uint64_t BytesReceived() const { return body_.size(); }
    // The announced body length, when the answer carried one.
    std::optional<std::uint64_t> ExpectedBytes() const { return expected_; }

    std::span<const std::byte> Bytes() const {
        return {reinterpret_cast<const std::byte*>(body_.data()), body_.size()};
    }
    const std::string& Text() const { return body_; }
    // Hands the body over without a copy (large downloads); the request keeps an empty body.
    std::string TakeBody() { return std::exchange(body_, {}); }

    // Ends the transfer; it reads as done with a network error.
    void Abort();

private:
    friend class Network;
    friend struct RequestCallbacks;
    void Finish(std::string networkError);

    WebRequestOptions options_;
    Network* network_ = nullptr;
    void* easy_ = nullptr;
    void* headerList_ = nullptr;
    double deadline_ = 0;
    double stallDeadline_ = 0;
    std::uint64_t bytesAtStallCheck_ = 0;
    bool done_ = false;
    bool aborted_ = false;
    bool timedOut_ = false;
    long status_ = 0;
    std::string reason_;
    std::optional<std::uint64_t> expected_;
    std::string networkError_;
    std::array<char, 256> errorDetail_{}; // curl's CURL_ERROR_SIZE
    std::string body_;
};

} // namespace platform
