/*
 * Shows web views by running one helper program per view and talking to it in lines of text. Calls
 * on the view become commands through Send; Poll, subscribed to the loop's input phase, reads the
 * answers and turns them into reports. The views share the service's Host block, whose Version
 * tells them that the window was set again. A report can run a callback that destroys the view, so
 * Poll checks the life token before it touches members again.
 */
#include "platform/media/ProcessWebView.h"

#include "platform/core/ChildProcess.h"
#include "platform/core/LineCodec.h"
#include "platform/core/Log.h"

#include <unistd.h>

#include <cstdlib>

namespace platform {

namespace {
constexpr double CloseSeconds = 2; // a program that has not ended by then is killed
}

ProcessWebViewService::ProcessWebViewService(FrameLoop& loop, std::filesystem::path program)
    : loop_(loop), program_(std::move(program)), host_(std::make_shared<Host>()) {}

std::filesystem::path ProcessWebViewService::DefaultProgram() {
    // A variable set to nothing counts as unset.
    if (const char* set = std::getenv("GUIDE_WEBVIEW_PROGRAM"); set && *set) {
        return set;
    }
    std::error_code error;
    const auto self = std::filesystem::read_symlink("/proc/self/exe", error);
    // For a program at /opt/app/main this gives /opt/app/guide-webview; when the link cannot be
    // read, the bare name is used.
    return error ? std::filesystem::path("guide-webview") : self.parent_path() / "guide-webview";
}

std::unique_ptr<WebView> ProcessWebViewService::Create(WebViewOptions options) {
    return std::make_unique<ProcessWebView>(loop_, program_, std::move(options), host_);
}

void ProcessWebViewService::SetHostWindow(const HostWindow& host) {
    host_->Window = host;
    // Views compare this number at their next poll and send their place again, even if the window
    // is the same as before.
    ++host_->Version;
}

ProcessWebView::ProcessWebView(FrameLoop& loop, const std::filesystem::path& program, WebViewOptions options,
                               std::shared_ptr<const ProcessWebViewService::Host> host)
    : WebView(std::move(options)), host_(std::move(host)), hostVersion_(host_->Version), loop_(loop) {
    std::vector<std::string> argv = {program.string(), "--bridge", Options().BridgeName};
    for (const auto& folder : Options().AllowedFolders) {
        argv.insert(argv.end(), {"--allow-folder", folder.string()});
    }
    if (!Options().UserAgent.empty()) {
        argv.insert(argv.end(), {"--user-agent", Options().UserAgent});
    }
    if (Options().Transparent) {
        argv.push_back("--transparent");
    }
    // Passed only at the start; for a view already made, a window set later changes just the
    // position sent.
    if (!host_->Window.NativeId.empty()) {
        argv.insert(argv.end(), {"--transient-for", host_->Window.NativeId});
    }
    try {
        process_ = std::make_unique<ChildProcess>(argv);
    } catch (const std::exception& e) {
        startError_ = e.what(); // reported at the first frame, where events are told
    }
    poll_ = loop_.Subscribe(FramePhase::Input, [this] { Poll(); });
}

ProcessWebView::~ProcessWebView() {
    if (process_) {
        Send("close");
        process_->End(0.3);
    }
}

void ProcessWebView::Send(const std::string& verb, const std::string& argument) {
    if (process_) {
        // Escaped here and unescaped in Handle, because each line carries one command.
        process_->WriteLine(argument.empty() ? verb : verb + " " + EscapeLine(argument));
    }
}

void ProcessWebView::SendRect() {
    // The view's place is relative to the host window: a window at 100, 50 and a view at 10, 20
    // give 110, 70.
    const auto& r = Rect();
    const auto& host = host_->Window;
    Send("move", std::to_string(host.ScreenX + r.X) + " " + std::to_string(host.ScreenY + r.Y) + " " +
                     std::to_string(r.Width) + " " + std::to_string(r.Height));
}

void ProcessWebView::DoLoad(const std::string& address) {
    Send("load", address);
}

void ProcessWebView::DoRunScript(const std::string& script) {
    Send("script", script);
}

void ProcessWebView::DoSetRect(const WebViewRect&) {
    SendRect();
}

void ProcessWebView::DoSetVisible(bool visible) {
    Send(visible ? "show" : "hide");
}

void ProcessWebView::DoClose() {
    Send("close");
    // The program gets time to end by itself; Poll reports the closing once it has, or ends it
    // when the deadline passes.
    closing_ = true;
    closeDeadline_ = loop_.Time() + CloseSeconds;
}

void ProcessWebView::Handle(const std::string& line) {
    const LineCommand command = LineCommand::Parse(line);
    const std::string text = UnescapeLine(command.Argument);
    if (command.Verb == "message") {
        ReportMessage(text);
    } else if (command.Verb == "started") {
        ReportStarted(text);
    } else if (command.Verb == "loaded") {
        ReportLoaded(text);
    } else if (command.Verb == "error") {
        ReportError(text);
    } else if (command.Verb != "ready" && command.Verb != "closed") {
        // Unknown lines are only logged. "ready" and "closed" need no action, as the closing is
        // reported when the process ends.
        Log::Warning("WebView: unknown line from the web view program: " + line);
    }
}

void ProcessWebView::Poll() {
    if (!IsOpen()) {
        return;
    }
    const auto life = LifeToken();
    if (!process_) {
        // Copied, since the callback may destroy the view and startError_ with it.
        const std::string error = startError_;
        ReportError(error);
        if (!life.expired()) {
            ReportClosed();
        }
        return;
    }
    if (host_->Version != hostVersion_) {
        hostVersion_ = host_->Version;
        if (Rect().Width > 0) {
            SendRect();
        }
    }
    for (const auto& line : process_->ReadLines()) {
        Handle(line);
        if (life.expired() || !IsOpen()) {
            return; // a callback destroyed or closed the view
        }
    }
    if (!process_->Running()) {
        // Read before the reset below destroys the process; -1 stands for no exit code.
        const int code = process_->ExitCode().value_or(-1);
        process_.reset();
        // After DoClose the end is expected, so only the closing is reported.
        if (!closing_) {
            ReportError("the web view program ended (exit code " + std::to_string(code) + ")");
        }
        if (!life.expired()) {
            ReportClosed();
        }
    } else if (closing_ && loop_.Time() >= closeDeadline_) {
        process_->End(0);
        process_.reset();
        ReportClosed();
    }
}

} // namespace platform
