/*
 * Holds what is common to the web view backends: a call is dropped once the view is closed,
 * otherwise logged and passed to the matching Do method. Backends answer through the Report
 * methods, which notify the subscribers. The open flag falls in ReportClosed and not in Close, so
 * calls made between the two still reach the backend.
 */
#include "platform/media/WebView.h"

#include "platform/core/Log.h"
#include "platform/core/WebAddress.h"

namespace platform {

WebView::WebView(WebViewOptions options) : options_(std::move(options)) {}

WebView::~WebView() = default;

bool WebView::Load(const std::string& address) {
    if (!open_) {
        return false;
    }
    const WebAddressCheck check = CheckWebAddress(address, options_.AllowedFolders);
    if (!check.Allowed) {
        Log::Warning("WebView refused: " + address + " (" + check.Reason + ")");
        error_.Notify("refused " + address + ": " + check.Reason);
        return false;
    }
    Log::Info("WebView load: " + address);
    DoLoad(address);
    return true;
}

void WebView::RunScript(const std::string& script) {
    if (!open_) {
        return;
    }
    Log::Info("WebView script: " + script);
    DoRunScript(script);
}

void WebView::SetRect(WebViewRect rect) {
    if (!open_) {
        return;
    }
    // Stored before the backend runs, so a DoSetRect that reads Rect() sees the new value.
    rect_ = rect;
    Log::Info("WebView rect: " + std::to_string(rect.X) + " " + std::to_string(rect.Y) + " " +
              std::to_string(rect.Width) + " " + std::to_string(rect.Height));
    DoSetRect(rect);
}

void WebView::SetVisible(bool visible) {
    if (!open_) {
        return;
    }
    visible_ = visible;
    Log::Info(std::string("WebView visible: ") + (visible ? "true" : "false"));
    DoSetVisible(visible);
}

void WebView::Close() {
    if (!open_) {
        return;
    }
    Log::Info("WebView close");
    DoClose();
}

void WebView::ReportMessage(const std::string& text) {
    message_.Notify(text);
}

void WebView::ReportError(const std::string& text) {
    error_.Notify(text);
}

void WebView::ReportStarted(const std::string& address) {
    started_.Notify(address);
}

void WebView::ReportLoaded(const std::string& address) {
    loaded_.Notify(address);
}

void WebView::ReportClosed() {
    // A repeated report is ignored, so subscribers hear of the closing once.
    if (!open_) {
        return;
    }
    // The state changes before the callbacks run, so they see a closed, hidden view and their
    // calls on it do nothing.
    open_ = false;
    visible_ = false;
    closed_.Notify();
}

} // namespace platform
