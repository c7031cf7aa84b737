#pragma once

#include "tools/server/HttpMessage.h"

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace guide::server {

// Failures the server injects for client tests, when started with --enable-faults.
// A rule names a path (exact, or a prefix when it ends in "*"), a kind and how often it applies.
struct FaultRule {
    std::string Path;
    std::string Kind; // delay, trickle, no-answer, drop, bad-length, garbage, status, answer, hold-commit
    int Status = 500;
    std::string Text;
    int DelayMs = 0;
    std::uint64_t TrickleBytes = 65536;
    int Times = 0; // 0: every time

    bool Matches(const std::string& path) const;
    // Whether the server still handles the request (and so stores an upload) before the fault shows.
    bool HandledFirst() const;
    // Turns a handled answer into the faulty one.
    HttpResponse Apply(HttpResponse handled) const;

    // From the control endpoint's JSON body, or from a request's query ("fault=delay&ms=2000").
    static FaultRule FromJson(const std::string& text);
    static std::optional<FaultRule> FromQuery(const HttpRequest& request);
};

class FaultPlan {
public:
    void Add(FaultRule rule);
    void Clear();
    // The first matching rule, counted as used.
    std::optional<FaultRule> Take(const std::string& path);

private:
    std::mutex lock_;
    std::vector<FaultRule> rules_;
};

} // namespace guide::server
