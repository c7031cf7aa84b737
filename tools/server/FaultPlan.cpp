/*
 * Builds, checks and applies the failures that the server injects into its own answers. A rule
 * comes either from JSON and waits in the plan, or from the query of one request and holds for
 * that request alone. Both parsers end in the same check, so an unknown kind is refused before the
 * rule can be used. Applying a rule mostly marks the response with a way of delivery, and the
 * answer is spoiled later, when its bytes are prepared and sent. The plan is searched in the order
 * of adding, under its own lock.
 */
#include "tools/server/FaultPlan.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"

#include <nlohmann/json.hpp>

namespace guide::server {

namespace {
const char* const Kinds[] = {"delay",   "trickle", "no-answer", "drop",       "bad-length",
                             "garbage", "status",  "answer",    "hold-commit"};

// The ranges hold for each kind, even one that does not use the value: a delay rule with status 99
// is refused too.
void Check(const FaultRule& rule) {
    for (const char* kind : Kinds) {
        if (rule.Kind == kind) {
            if (rule.Status < 100 || rule.Status > 599 || rule.DelayMs < 0 || rule.Times < 0) {
                throw platform::Failure("A fault rule has a value out of range");
            }
            return;
        }
    }
    throw platform::Failure("Unknown fault kind \"" + rule.Kind + "\"");
}
} // namespace

bool FaultRule::Matches(const std::string& path) const {
    if (!Path.empty() && Path.back() == '*') {
        return path.compare(0, Path.size() - 1, Path, 0, Path.size() - 1) == 0;
    }
    return path == Path;
}

// The other kinds replace the answer whole, so for them the caller skips the routing and an upload
// is not stored.
bool FaultRule::HandledFirst() const {
    return Kind == "delay" || Kind == "trickle" || Kind == "drop" || Kind == "bad-length" ||
           Kind == "hold-commit";
}

HttpResponse FaultRule::Apply(HttpResponse handled) const {
    if (Kind == "status") {
        return HttpResponse::Text(Status, Text.empty() ? "Injected failure\n" : Text);
    }
    if (Kind == "answer") {
        return HttpResponse::Text(200, Text);
    }
    if (Kind == "hold-commit") {
        return handled; // the wait was before the upload's commit
    }
    // Both values are copied for each remaining kind, but only some deliveries read them: a delay
    // waits this long once, a trickle between its pieces.
    handled.DelayMs = std::chrono::milliseconds(DelayMs);
    handled.TrickleBytes = TrickleBytes;
    if (Kind == "delay") {
        handled.How = Delivery::Delay;
    } else if (Kind == "trickle") {
        handled.How = Delivery::Trickle;
    } else if (Kind == "no-answer") {
        handled.How = Delivery::NoAnswer;
    } else if (Kind == "drop") {
        handled.How = Delivery::DropMidBody;
    } else if (Kind == "bad-length") {
        handled.How = Delivery::BadLength;
    } else if (Kind == "garbage") {
        handled.How = Delivery::Garbage;
    }
    return handled;
}

FaultRule FaultRule::FromJson(const std::string& text) {
    // With exceptions switched off, a syntax error gives a discarded value, which the next test
    // turns into the same failure as a non-object.
    auto doc = nlohmann::json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        throw platform::Failure("A fault rule must be a JSON object");
    }
    FaultRule rule;
    try {
        rule.Path = doc.value("path", "");
        rule.Kind = doc.value("kind", "");
        rule.Status = doc.value("status", 500);
        rule.Text = doc.value("text", "");
        rule.DelayMs = doc.value("ms", 0);
        rule.TrickleBytes = doc.value("bytes", std::uint64_t{65536});
        rule.Times = doc.value("times", 0);
    } catch (const nlohmann::json::exception& e) {
        throw platform::Failure(platform::FailureText("A fault rule has a member of the wrong type: ", e));
    }
    if (rule.Path.empty() || rule.Path[0] != '/') {
        throw platform::Failure("A fault rule needs a \"path\" beginning with \"/\"");
    }
    // Zero means "no pieces" to HttpAnswer, which would send the body in one go instead of
    // trickling it.
    if (rule.TrickleBytes == 0) {
        rule.TrickleBytes = 1;
    }
    Check(rule);
    return rule;
}

std::optional<FaultRule> FaultRule::FromQuery(const HttpRequest& request) {
    auto kind = request.QueryParameter("fault");
    if (!kind) {
        return std::nullopt;
    }
    FaultRule rule;
    rule.Path = request.Path;
    rule.Kind = *kind;
    auto number = [&](const char* name, long long fallback) {
        auto value = request.QueryParameter(name);
        try {
            return value ? std::stoll(*value) : fallback;
        } catch (...) {
            throw platform::Failure(std::string("The fault parameter ") + name + " is not a number");
        }
    };
    rule.Status = static_cast<int>(number("status", 500));
    rule.DelayMs = static_cast<int>(number("ms", 0));
    // The lower bound is applied while the number is still signed; a negative one cast first would
    // become a huge piece size.
    rule.TrickleBytes = static_cast<std::uint64_t>(std::max(1ll, number("bytes", 65536)));
    rule.Text = request.QueryParameter("text").value_or("");
    Check(rule);
    return rule;
}

void FaultPlan::Add(FaultRule rule) {
    std::lock_guard guard(lock_);
    rules_.push_back(std::move(rule));
}

void FaultPlan::Clear() {
    std::lock_guard guard(lock_);
    rules_.clear();
}

std::optional<FaultRule> FaultPlan::Take(const std::string& path) {
    std::lock_guard guard(lock_);
    for (auto it = rules_.begin(); it != rules_.end(); ++it) {
        if (!it->Matches(path)) {
            continue;
        }
        // Copied before the count changes, because the erase below ends the life of the element.
        // With Times 2 the first call leaves 1 and the second reaches 0 and removes the rule; with
        // Times 0 the test stops early and the rule stays.
        FaultRule rule = *it;
        if (it->Times > 0 && --it->Times == 0) {
            rules_.erase(it);
        }
        return rule;
    }
    return std::nullopt;
}

} // namespace guide::server
