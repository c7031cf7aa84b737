// guide-server's request reading on arbitrary bytes, as they come from a client in pieces: the
// connection state machine (head, framing, body, several requests on one connection, refusals)
// over a socket pair, and the statistics form of each complete upload. Nothing may crash; an
// accepted request has a sound method, path and body; the incremental search for the end of a
// head finds what one search over the whole text finds.

#include "platform/core/Log.h"
#include "tools/server/HttpConnection.h"
#include "tools/server/RequestHead.h"
#include "tools/server/StatForm.h"

#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

using namespace guide::server;

class MemoryStatStore : public StatStore {
public:
    class MemoryWriter : public Writer {
    public:
        void Add(const Line& line) override {
            if (line.Module.empty()) {
                std::abort();
            }
            ++lines_;
        }
        void Commit(const std::function<void()>&) override {}

    private:
        int lines_ = 0;
    };
    std::unique_ptr<Writer> Begin(const UploadHead& head) override {
        if (head.Device.empty() || head.Batch.size() > MaxBatchIdLength) {
            std::abort();
        }
        return std::make_unique<MemoryWriter>();
    }
    std::vector<Upload> All() override { return {}; }
    std::vector<SummaryRow> Summary(const SummaryQuery&) override { return {}; }
};

constexpr std::uint64_t StatLimit = 2048;
constexpr std::uint64_t OtherLimit = 512;

void CheckHeadSearch(std::string_view text) {
    std::size_t whole = FindHeadEnd(text, 0);
    // Searched again as the bytes arrive, one at a time, each search starting where the last stopped.
    std::size_t found = std::string_view::npos;
    for (std::size_t seen = 0; seen < text.size() && found == std::string_view::npos; ++seen) {
        found = FindHeadEnd(text.substr(0, seen + 1), seen);
    }
    if (found != whole) {
        std::abort();
    }
}

void CheckRequest(const HttpRequest& request) {
    if (request.Method.empty() || request.Path.empty() || request.Path[0] != '/' ||
        request.Path.find('\0') != std::string::npos ||
        request.Body.size() > (request.Path == "/api/savestat" ? StatLimit : OtherLimit)) {
        std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    platform::Log::SetConsoleEnabled(false);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) {
        return 0;
    }
    // The first byte sets the size of the pieces the client sends; the rest is what it sends.
    std::size_t piece = data[0] ? data[0] : size;
    std::string_view bytes(reinterpret_cast<const char*>(data + 1), size - 1);
    if (bytes.size() <= 2048) {
        CheckHeadSearch(bytes);
    }
    ParseRequestHead(bytes);

    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0, fds) != 0) {
        return 0;
    }
    HttpConnection::Limits limits;
    limits.MaxHeadBytes = 4096;
    limits.BodyLimit = [](const HttpRequest& head) {
        return head.Path == "/api/savestat" ? StatLimit : OtherLimit;
    };
    MemoryStatStore store;
    auto now = HttpConnection::Clock::now();
    HttpConnection connection(fds[0], limits, now);
    char drain[65536];
    std::size_t at = 0;
    while (true) {
        using State = HttpConnection::State;
        State state = connection.GetState();
        if (state == State::Done || state == State::Lingering) {
            break;
        }
        if (state == State::Reading) {
            if (at == bytes.size()) {
                break;
            }
            std::size_t n = std::min(piece, bytes.size() - at);
            if (write(fds[1], bytes.data() + at, n) != static_cast<ssize_t>(n)) {
                break;
            }
            at += n;
            connection.OnReadable(now);
        } else if (state == State::Handling) {
            auto request = connection.TakeRequest();
            if (!request) {
                std::abort();
            }
            CheckRequest(*request);
            HttpResponse response = HttpResponse::Text(200, "OK");
            if (request->Path == "/api/savestat") {
                auto result = StoreStatForm(request->Body, "user", "project", store);
                response =
                    result.Stored ? HttpResponse::Text(200, "OK") : HttpResponse::Text(400, result.Refusal);
            }
            connection.Answer(HttpAnswer::For(*request, std::move(response), connection.KeepAliveWanted()),
                              now);
        } else if (state == State::Writing) {
            while (read(fds[1], drain, sizeof(drain)) > 0) {
            }
            connection.OnWritable(now);
        } else {
            break;
        }
        while (read(fds[1], drain, sizeof(drain)) > 0) {
        }
    }
    // The client falls silent: the deadline refuses what is left of its request.
    connection.OnTimer(now + std::chrono::seconds(11));
    while (read(fds[1], drain, sizeof(drain)) > 0) {
    }
    close(fds[1]);
    return 0;
}
