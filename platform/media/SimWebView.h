#pragma once

#include "platform/core/FrameLoop.h"
#include "platform/media/WebView.h"

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// The web view of headless runs and tests: no page is shown, every call is logged like on the
// desktop and kept in Calls(), and a load reports its start at the next frame and its end (or,
// for a file that does not exist, an error) at the one after. Tests add what a page would send.
class SimWebView final : public WebView {
public:
    SimWebView(FrameLoop& loop, WebViewOptions options, std::function<void(SimWebView*)> gone);
    ~SimWebView() override;

    // "load ADDRESS", "script TEXT", "rect X Y W H", "visible true|false", "close", in order.
    const std::vector<std::string>& Calls() const { return calls_; }
    const std::string& Address() const { return address_; } // the last address loaded

    // What the page or the engine would report, told at the next frame.
    void InjectMessage(const std::string& text);
    void InjectError(const std::string& text);
    void InjectLoadStarted(const std::string& address);
    void InjectLoaded(const std::string& address);

private:
    void DoLoad(const std::string& address) override;
    void DoRunScript(const std::string& script) override;
    void DoSetRect(const WebViewRect& rect) override;
    void DoSetVisible(bool visible) override;
    void DoClose() override;
    void Deliver();

    std::vector<std::string> calls_;
    std::string address_;
    std::deque<std::function<void()>> due_; // one event per frame
    std::function<void(SimWebView*)> gone_;
    FrameLoop::Subscription deliver_;
};

class SimWebViewService final : public WebViewService {
public:
    explicit SimWebViewService(FrameLoop& loop);
    ~SimWebViewService() override;

    std::unique_ptr<WebView> Create(WebViewOptions options) override;

    // The views that exist now, oldest first; the newest, or null.
    const std::vector<SimWebView*>& Views() const { return views_; }
    SimWebView* Last() const { return views_.empty() ? nullptr : views_.back(); }

private:
    FrameLoop& loop_;
    std::vector<SimWebView*> views_;
    std::shared_ptr<SimWebViewService*> self_; // views reach the service only while it lives
};

} // namespace platform
