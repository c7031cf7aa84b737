#pragma once

#include "platform/core/CallbackList.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {

// A rectangle of the guide's window, in its pixels (x to the right, y down from the top left).
struct WebViewRect {
    int X = 0;
    int Y = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const WebViewRect&) const = default;
};

struct WebViewOptions {
    // Pages post to the guide through window.webkit.messageHandlers.<BridgeName>.postMessage(...).
    std::string BridgeName = "guide";
    // file:// addresses are shown only for files inside these folders.
    std::vector<std::filesystem::path> AllowedFolders;
    bool Transparent = false;
    std::string UserAgent; // the engine's own when empty
};

// A web page shown over the guide's window, with the page's script bridge. Every call is logged
// ("WebView load: ..."), the same on every backend. Events arrive on the main thread, at the
// input phase of a frame. Main thread only.
class WebView {
public:
    explicit WebView(WebViewOptions options);
    virtual ~WebView();
    WebView(const WebView&) = delete;
    WebView& operator=(const WebView&) = delete;

    // Loads an http, https or allowed file address. Anything else is refused: false, a warning
    // in the log and an error event, and nothing is loaded.
    bool Load(const std::string& address);
    // Runs a script in the current page.
    void RunScript(const std::string& script);
    void SetRect(WebViewRect rect);
    void SetVisible(bool visible);
    // Closes the view for good; a closed event follows.
    void Close();

    bool IsOpen() const { return open_; }
    bool Visible() const { return visible_; }
    const WebViewRect& Rect() const { return rect_; }
    const WebViewOptions& Options() const { return options_; }

    // What the page posted through the bridge (objects as JSON text).
    [[nodiscard]] CallbackSubscription OnMessage(std::function<void(const std::string&)> callback) {
        return message_.Add(std::move(callback));
    }
    [[nodiscard]] CallbackSubscription OnError(std::function<void(const std::string&)> callback) {
        return error_.Add(std::move(callback));
    }
    [[nodiscard]] CallbackSubscription
    OnLoadStarted(std::function<void(const std::string& address)> callback) {
        return started_.Add(std::move(callback));
    }
    [[nodiscard]] CallbackSubscription OnLoaded(std::function<void(const std::string& address)> callback) {
        return loaded_.Add(std::move(callback));
    }
    [[nodiscard]] CallbackSubscription OnClosed(std::function<void()> callback) {
        return closed_.Add(std::move(callback));
    }

protected:
    // What a backend does for each call (only while open, Load only for allowed addresses).
    virtual void DoLoad(const std::string& address) = 0;
    virtual void DoRunScript(const std::string& script) = 0;
    virtual void DoSetRect(const WebViewRect& rect) = 0;
    virtual void DoSetVisible(bool visible) = 0;
    virtual void DoClose() = 0;

    // What a backend reports, on the main thread.
    void ReportMessage(const std::string& text);
    void ReportError(const std::string& text);
    void ReportStarted(const std::string& address);
    void ReportLoaded(const std::string& address);
    void ReportClosed();
    // Expires when the view is destroyed: a backend checks it after a report, whose callbacks may
    // have destroyed the view.
    std::weak_ptr<const char> LifeToken() const { return life_; }

private:
    std::shared_ptr<const char> life_ = std::make_shared<const char>('v');
    WebViewOptions options_;
    WebViewRect rect_;
    bool visible_ = false;
    bool open_ = true;
    CallbackList<void(const std::string&)> message_;
    CallbackList<void(const std::string&)> error_;
    CallbackList<void(const std::string&)> started_;
    CallbackList<void(const std::string&)> loaded_;
    CallbackList<void()> closed_;
};

// Where the guide's window is on the screen, for views placed over it.
struct HostWindow {
    int ScreenX = 0;
    int ScreenY = 0;
    std::string NativeId; // the X11 window number, for keeping views above it; empty when unknown
};

class WebViewService {
public:
    virtual ~WebViewService() = default;
    virtual std::unique_ptr<WebView> Create(WebViewOptions options) = 0;
    // The desktop tells where its window is (and again when it moves).
    virtual void SetHostWindow(const HostWindow& host) { (void)host; }
};

} // namespace platform
