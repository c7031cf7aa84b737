/*
 * Stands in for a browser by writing each call to a list of strings and queueing the events a page
 * would cause. The queue hands over one event per frame in the input phase, so the reports keep
 * their order and never run inside the call that caused them. The service keeps raw pointers to
 * its views, and each view's destructor takes its own out through a callback.
 */
#include "platform/media/SimWebView.h"

#include "platform/core/WebAddress.h"

#include <algorithm>

namespace platform {

SimWebView::SimWebView(FrameLoop& loop, WebViewOptions options, std::function<void(SimWebView*)> gone)
    : WebView(std::move(options)), gone_(std::move(gone)) {
    deliver_ = loop.Subscribe(FramePhase::Input, [this] { Deliver(); });
}

SimWebView::~SimWebView() {
    if (gone_) {
        gone_(this);
    }
}

void SimWebView::Deliver() {
    if (due_.empty()) {
        return;
    }
    // The event leaves the queue before it runs, because its callbacks may queue further events.
    auto event = std::move(due_.front());
    due_.pop_front();
    event(); // may destroy the view
}

void SimWebView::InjectMessage(const std::string& text) {
    due_.push_back([this, text] { ReportMessage(text); });
}

void SimWebView::InjectError(const std::string& text) {
    due_.push_back([this, text] { ReportError(text); });
}

void SimWebView::InjectLoadStarted(const std::string& address) {
    due_.push_back([this, address] { ReportStarted(address); });
}

void SimWebView::InjectLoaded(const std::string& address) {
    due_.push_back([this, address] { ReportLoaded(address); });
}

void SimWebView::DoLoad(const std::string& address) {
    calls_.push_back("load " + address);
    address_ = address;
    InjectLoadStarted(address);
    const auto check = CheckWebAddress(address, Options().AllowedFolders);
    std::error_code error;
    // When the check yields a file path, it must name a regular file. The error_code overload
    // makes a failed lookup count as missing instead of throwing.
    if (!check.File.empty() && !std::filesystem::is_regular_file(check.File, error)) {
        InjectError(address + ": the file does not exist");
    } else {
        InjectLoaded(address);
    }
}

void SimWebView::DoRunScript(const std::string& script) {
    calls_.push_back("script " + script);
}

void SimWebView::DoSetRect(const WebViewRect& rect) {
    calls_.push_back("rect " + std::to_string(rect.X) + " " + std::to_string(rect.Y) + " " +
                     std::to_string(rect.Width) + " " + std::to_string(rect.Height));
}

void SimWebView::DoSetVisible(bool visible) {
    calls_.push_back(std::string("visible ") + (visible ? "true" : "false"));
}

void SimWebView::DoClose() {
    calls_.push_back("close");
    // Events still waiting are dropped, so the closed report is the next one delivered. A second
    // close before that frame replaces the report instead of adding another.
    due_.clear();
    due_.push_back([this] { ReportClosed(); });
}

SimWebViewService::SimWebViewService(FrameLoop& loop)
    : loop_(loop), self_(std::make_shared<SimWebViewService*>(this)) {}

// Views share this slot through a weak pointer; emptying it tells a view that outlives the service
// to leave the list alone.
SimWebViewService::~SimWebViewService() {
    *self_ = nullptr;
}

std::unique_ptr<WebView> SimWebViewService::Create(WebViewOptions options) {
    std::weak_ptr<SimWebViewService*> self = self_;
    auto view = std::make_unique<SimWebView>(loop_, std::move(options), [self](SimWebView* gone) {
        if (auto service = self.lock(); service && *service) {
            std::erase((*service)->views_, gone);
        }
    });
    views_.push_back(view.get());
    return view;
}

} // namespace platform
