#pragma once

#include "platform/core/FrameLoop.h"
#include "platform/media/WebView.h"

#include <filesystem>
#include <memory>

namespace platform {

class ChildProcess;

// The desktop's web views: each one is a guide-webview process (WebKitGTK) with its own window,
// placed over the guide's window and spoken to over a line protocol on its standard input and
// output.
class ProcessWebViewService final : public WebViewService {
public:
    ProcessWebViewService(FrameLoop& loop, std::filesystem::path program);

    // GUIDE_WEBVIEW_PROGRAM, else guide-webview next to the running program.
    static std::filesystem::path DefaultProgram();

    std::unique_ptr<WebView> Create(WebViewOptions options) override;
    void SetHostWindow(const HostWindow& host) override;

    struct Host {
        HostWindow Window;
        int Version = 0;
    };

private:
    FrameLoop& loop_;
    std::filesystem::path program_;
    std::shared_ptr<Host> host_;
};

class ProcessWebView final : public WebView {
public:
    ProcessWebView(FrameLoop& loop, const std::filesystem::path& program, WebViewOptions options,
                   std::shared_ptr<const ProcessWebViewService::Host> host);
    ~ProcessWebView() override;

private:
    void DoLoad(const std::string& address) override;
    void DoRunScript(const std::string& script) override;
    void DoSetRect(const WebViewRect& rect) override;
    void DoSetVisible(bool visible) override;
    void DoClose() override;

    void Send(const std::string& verb, const std::string& argument = {});
    void SendRect();
    void Poll();
    void Handle(const std::string& line);

    std::unique_ptr<ChildProcess> process_;
    std::string startError_;
    std::shared_ptr<const ProcessWebViewService::Host> host_;
    int hostVersion_ = 0;
    bool closing_ = false;
    double closeDeadline_ = 0;
    FrameLoop& loop_;
    FrameLoop::Subscription poll_;
};

} // namespace platform
