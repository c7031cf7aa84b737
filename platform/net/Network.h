#pragma once

#include "platform/core/FrameLoop.h"
#include "platform/net/FormEncoding.h"
#include "platform/net/Reachability.h"
#include "platform/net/WebRequest.h"

#include <memory>
#include <set>
#include <string>

namespace platform {

class Platform;
class RealClock;

// The web request service: one libcurl multi handle, advanced once per frame on the main
// thread in the frame's input phase, so requests finish between frames and are polled.
// Handles http://, https:// and file:// addresses alike. Dropping a request's last
// reference aborts it. The service made last is the current one until it goes.
class Network {
public:
    // Polls in the platform's frame loop and measures time limits on its real clock.
    explicit Network(Platform& platform,
                     std::unique_ptr<Reachability> reachability = std::make_unique<DesktopReachability>());
    Network(FrameLoop& loop, RealClock& clock, std::unique_ptr<Reachability> reachability);
    ~Network();
    Network(const Network&) = delete;
    Network& operator=(const Network&) = delete;

    static Network& Current(); // fails with platform::Failure when no service runs
    static bool HasCurrent();

    // A request that cannot start (a malformed address) is done with a network error at once.
    std::shared_ptr<WebRequest> Send(WebRequestOptions options);
    std::shared_ptr<WebRequest> Get(std::string url, HttpHeaders headers = {}, double timeLimitSeconds = 0);
    // Adds "Content-Type: application/x-www-form-urlencoded" unless the headers name a content type.
    std::shared_ptr<WebRequest> PostForm(std::string url, const FormFields& fields, HttpHeaders headers = {},
                                         double timeLimitSeconds = 0);

    Reachability& Reach() { return *reachability_; }
    bool IsOnline() const { return reachability_->IsOnline(); }

    // Advances every transfer; the frame loop calls it, tools without frames may too.
    void Poll();
    // Blocks until a transfer has something to do or the time has passed (for loops that would spin).
    void WaitForActivity(double maxSeconds);
    size_t ActiveCount() const { return active_.size(); }

private:
    friend class WebRequest;
    void Remove(WebRequest& request, std::string error);

    RealClock* clock_;
    std::unique_ptr<Reachability> reachability_;
    void* multi_ = nullptr;
    std::set<WebRequest*> active_;
    FrameLoop::Subscription subscription_;
    Network* previous_ = nullptr;
};

} // namespace platform
