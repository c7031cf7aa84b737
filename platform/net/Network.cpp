/*
 * Runs web requests on libcurl's multi interface without threads or locks of its own. Send
 * prepares a request and registers it in active_; the frame loop then calls Poll, which moves
 * data, lets the callbacks fill the request, and ends finished or late ones. Every registered
 * request leaves through Remove, which frees its curl handles and marks it done. The active_ set
 * and curl hold plain pointers, so a request unregisters itself when destroyed, and the Network
 * ends what is still active before it goes.
 */
#include "platform/net/Network.h"

#include "platform/core/Failure.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"

#include <curl/curl.h>

#include <algorithm>
#include <mutex>
#include <vector>

namespace platform {

namespace {

// The newest Network; each one keeps its predecessor in previous_ and puts it back when it ends.
Network* current = nullptr;

// Large reads per poll keep a loopback download from being paced by the frame rate.
constexpr long ReceiveBufferBytes = 512 * 1024;
// Reserving for an announced body avoids copies while it grows; past this it grows as it comes.
constexpr std::uint64_t MaxReserveBytes = 1ull << 30;

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* Multi(void* p) {
    return static_cast<CURLM*>(p);
}
CURL* Easy(void* p) {
    return static_cast<CURL*>(p);
}

bool HasHeader(const HttpHeaders& headers, std::string_view name) {
    return std::any_of(headers.begin(), headers.end(),
                       [&](const auto& h) { return EqualsIgnoreCase(h.first, name); });
}

} // namespace

// Called by libcurl while Poll runs curl_multi_perform; user is the WebRequest that Send set for
// both callbacks.
struct RequestCallbacks {
    static size_t Write(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WebRequest*>(user);
        size_t n = size * count;
        // Runs at the first data of an answer, when the headers are in. A length of -1 means none
        // was announced, and the body then grows without a reservation.
        if (request->body_.empty() && !request->expected_) {
            curl_off_t length = -1;
            if (curl_easy_getinfo(Easy(request->easy_), CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) ==
                    CURLE_OK &&
                length >= 0) {
                request->expected_ = static_cast<std::uint64_t>(length);
                // The announced length comes from the server, so a claim of 3 GiB reserves only 1
                // GiB.
                request->body_.reserve(
                    static_cast<size_t>(std::min(request->expected_.value(), MaxReserveBytes)));
            }
        }
        request->body_.append(data, n);
        // Any other count would make libcurl treat the write as failed and end the transfer.
        return n;
    }

    static size_t Header(char* data, size_t size, size_t count, void* user) {
        auto* request = static_cast<WebRequest*>(user);
        std::string_view line(data, size * count);
        if (line.starts_with("HTTP/")) {
            // A new status line starts a new answer (after "100 Continue" or a redirect).
            auto first = line.find(' ');
            if (first != std::string_view::npos) {
                auto rest = line.substr(first + 1);
                // For "HTTP/1.1 404 Not Found", rest starts at "404", which becomes the status.
                // The text after the next space, without its line ending, becomes the reason "Not
                // Found".
                request->status_ = std::atol(std::string(rest.substr(0, 3)).c_str());
                auto second = rest.find(' ');
                request->reason_ =
                    second == std::string_view::npos ? "" : std::string(rest.substr(second + 1));
                while (!request->reason_.empty() &&
                       (request->reason_.back() == '\r' || request->reason_.back() == '\n')) {
                    request->reason_.pop_back();
                }
            }
            // Forgets what the earlier answer left, so its bytes don't mix into the new body and
            // the new length is read afresh.
            request->expected_.reset();
            request->body_.clear();
        }
        return size * count;
    }
};

// Curl and active_ still point at a running request, so it has to be taken out before its memory
// goes. A finished one has no network_ and needs nothing.
WebRequest::~WebRequest() {
    if (network_) {
        network_->Remove(*this, "Request aborted");
    }
}

// A transfer failure goes before the HTTP status. With neither, the text is empty.
std::string WebRequest::Error() const {
    if (!networkError_.empty()) {
        return networkError_;
    }
    if (IsHttpError()) {
        return "HTTP/1.1 " + std::to_string(status_) + (reason_.empty() ? "" : " " + reason_);
    }
    return {};
}

// Has no effect on a finished request, whose result and aborted_ flag stay as they are.
void WebRequest::Abort() {
    if (network_) {
        aborted_ = true;
        network_->Remove(*this, "Request aborted");
    }
}

// An empty text means the transfer itself worked, which includes answers such as 404; Error tells
// those by their status.
void WebRequest::Finish(std::string networkError) {
    done_ = true;
    networkError_ = std::move(networkError);
}

Network::Network(Platform& platform, std::unique_ptr<Reachability> reachability)
    : Network(platform.Loop(), platform.Clock(), std::move(reachability)) {}

Network::Network(FrameLoop& loop, RealClock& clock, std::unique_ptr<Reachability> reachability)
    : clock_(&clock), reachability_(std::move(reachability)) {
    GlobalInit();
    multi_ = curl_multi_init();
    if (!multi_) {
        throw Failure("The web request service could not start (curl_multi_init)");
    }
    if (!reachability_) {
        reachability_ = std::make_unique<DesktopReachability>();
    }
    // Requests advance only when the loop runs this phase, or when Poll is called directly.
    subscription_ = loop.Subscribe(FramePhase::Input, [this] { Poll(); });
    previous_ = current;
    current = this;
}

Network::~Network() {
    // Comes first so that the loop can't call Poll while the service is being taken apart.
    subscription_.Reset();
    // Remove erases from the set, so the first element is fetched anew each time. Callers may hold
    // their requests longer than this service; those end up done, with this error and no network_.
    while (!active_.empty()) {
        Remove(**active_.begin(), "The web request service has ended");
    }
    curl_multi_cleanup(Multi(multi_));
    if (current == this) {
        current = previous_;
    }
}

Network& Network::Current() {
    if (!current) {
        throw Failure("No web request service is running");
    }
    return *current;
}

bool Network::HasCurrent() {
    return current != nullptr;
}

// Returns a request in every case: one that can't start comes back already finished with its
// error. Data moves only later, in Poll.
std::shared_ptr<WebRequest> Network::Send(WebRequestOptions options) {
    auto request = std::make_shared<WebRequest>(std::move(options));
    const auto& opts = request->options_;

    CURLU* url = curl_url();
    // Checked up front for a clear error text. Without flags the parser requires a scheme, so
    // "example.com/a" is refused.
    CURLUcode parsed = curl_url_set(url, CURLUPART_URL, opts.Url.c_str(), 0);
    curl_url_cleanup(url);
    if (parsed != CURLUE_OK) {
        request->Finish("Malformed URL: " + std::string(curl_url_strerror(parsed)));
        return request;
    }

    CURL* easy = curl_easy_init();
    if (!easy) {
        request->Finish("The request could not be created");
        return request;
    }
    request->easy_ = easy;
    curl_easy_setopt(easy, CURLOPT_URL, opts.Url.c_str());
    // Lets Poll get from a finished curl handle back to its request.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, request.get());
    curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L);
    static_assert(CURL_ERROR_SIZE <= sizeof(WebRequest::errorDetail_));
    curl_easy_setopt(easy, CURLOPT_ERRORBUFFER, request->errorDetail_.data());
    curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http,https,file");
    // Narrower than the list above: a file URL may be asked for directly, but a redirect from a
    // web server can't lead to a local file.
    curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(easy, CURLOPT_MAXREDIRS, 32L);
    curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, ReceiveBufferBytes);
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &RequestCallbacks::Write);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, request.get());
    curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &RequestCallbacks::Header);
    curl_easy_setopt(easy, CURLOPT_HEADERDATA, request.get());
    if (opts.Method == HttpMethod::Post) {
        curl_easy_setopt(easy, CURLOPT_POST, 1L);
        // Curl keeps this pointer and doesn't copy the data. It points into the request's own
        // options, which live as long as the transfer.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, opts.Body.data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(opts.Body.size()));
    }
    curl_slist* headers = nullptr;
    for (const auto& [name, value] : opts.Headers) {
        headers = curl_slist_append(headers, (name + ": " + value).c_str());
    }
    // Bodies here are small forms: the "100-continue" round trip only adds latency.
    headers = curl_slist_append(headers, "Expect:");
    // Curl reads the list during the transfer, so the request keeps it until Remove frees it.
    request->headerList_ = headers;
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);

    // The request isn't registered yet and Remove would ignore it, so its handles are freed by
    // hand here.
    if (curl_multi_add_handle(Multi(multi_), easy) != CURLM_OK) {
        curl_slist_free_all(headers);
        curl_easy_cleanup(easy);
        request->easy_ = nullptr;
        request->headerList_ = nullptr;
        request->Finish("The request could not be started");
        return request;
    }
    request->network_ = this;
    // Zero stands for no limit. At clock time 100, a limit of 30 gives a deadline of 130.
    request->deadline_ = opts.TimeLimitSeconds > 0 ? clock_->Now() + opts.TimeLimitSeconds : 0;
    request->stallDeadline_ = opts.StallLimitSeconds > 0 ? clock_->Now() + opts.StallLimitSeconds : 0;
    active_.insert(request.get());
    return request;
}

std::shared_ptr<WebRequest> Network::Get(std::string url, HttpHeaders headers, double timeLimitSeconds) {
    WebRequestOptions options;
    options.Url = std::move(url);
    options.Headers = std::move(headers);
    options.TimeLimitSeconds = timeLimitSeconds;
    return Send(std::move(options));
}

std::shared_ptr<WebRequest> Network::PostForm(std::string url, const FormFields& fields, HttpHeaders headers,
                                              double timeLimitSeconds) {
    WebRequestOptions options;
    options.Method = HttpMethod::Post;
    options.Url = std::move(url);
    // A content type given by the caller is kept, whatever its letter case, so the header isn't
    // sent twice.
    if (!HasHeader(headers, "Content-Type")) {
        headers.emplace_back("Content-Type", "application/x-www-form-urlencoded");
    }
    options.Headers = std::move(headers);
    options.Body = FormEncode(fields);
    options.TimeLimitSeconds = timeLimitSeconds;
    return Send(std::move(options));
}

// Works once per request: network_ is cleared here, so a later call returns at the top and the
// first result stands.
void Network::Remove(WebRequest& request, std::string error) {
    if (request.network_ != this) {
        return;
    }
    active_.erase(&request);
    // The handle must leave the multi handle before it is cleaned up, and the header list is freed
    // only when no transfer can read it.
    curl_multi_remove_handle(Multi(multi_), Easy(request.easy_));
    curl_easy_cleanup(Easy(request.easy_));
    curl_slist_free_all(static_cast<curl_slist*>(request.headerList_));
    request.easy_ = nullptr;
    request.headerList_ = nullptr;
    request.network_ = nullptr;
    request.Finish(std::move(error));
}

void Network::Poll() {
    if (active_.empty()) {
        return;
    }
    int running = 0;
    curl_multi_perform(Multi(multi_), &running);
    int left = 0;
    while (CURLMsg* message = curl_multi_info_read(Multi(multi_), &left)) {
        if (message->msg != CURLMSG_DONE) {
            continue;
        }
        WebRequest* request = nullptr;
        curl_easy_getinfo(message->easy_handle, CURLINFO_PRIVATE, &request);
        if (!request) {
            continue;
        }
        // Copied now because the message is no longer valid once Remove has taken its handle out.
        CURLcode result = message->data.result;
        long status = 0;
        if (curl_easy_getinfo(message->easy_handle, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK &&
            status > 0) {
            // A file URL has no status and reports 0, which is not stored.
            request->status_ = status;
        }
        std::string error;
        // An HTTP error status is still CURLE_OK here, so error stays empty for a 404. For real
        // failures the general text is followed by the detail curl wrote into errorDetail_, if
        // there is one.
        if (result != CURLE_OK) {
            error = curl_easy_strerror(result);
            std::string detail(request->errorDetail_.data());
            if (!detail.empty()) {
                error += ": " + detail;
            }
        }
        Remove(*request, std::move(error));
    }
    const double now = clock_->Now();
    // Collected first, because Remove erases from active_ and would disturb the loop over it.
    // Requests that finished in this poll are already gone, so they can't be reported as late.
    std::vector<std::pair<WebRequest*, const char*>> late;
    for (WebRequest* request : active_) {
        if (request->deadline_ > 0 && now >= request->deadline_) {
            late.emplace_back(request, "Request timeout");
            continue;
        }
        if (request->stallDeadline_ > 0) {
            // A change in body size counts as progress; headers alone don't. With a limit of 10, a
            // request sent at 100 is due at 110; if data is seen at 105, it is due at 115.
            if (request->body_.size() != request->bytesAtStallCheck_) {
                request->bytesAtStallCheck_ = request->body_.size();
                request->stallDeadline_ = now + request->options_.StallLimitSeconds;
            } else if (now >= request->stallDeadline_) {
                late.emplace_back(request, "Request stalled: no data arrived within the time limit");
            }
        }
    }
    for (auto [request, error] : late) {
        request->timedOut_ = true;
        Remove(*request, error);
    }
}

// Returns early when a socket has activity but handles nothing itself; Poll does that. 0.25 waits
// up to 250 ms, and negative times count as 0. With no active request it still waits the full
// time.
void Network::WaitForActivity(double maxSeconds) {
    int fds = 0;
    curl_multi_poll(Multi(multi_), nullptr, 0, static_cast<int>(std::max(0.0, maxSeconds) * 1000), &fds);
}

} // namespace platform
