#pragma once

// The window of guide-webview: one WebKitGTK view, its script bridge and its load events,
// driven by the guide's commands and reporting back as lines on standard output.

#include <filesystem>
#include <string>
#include <vector>

typedef struct _GtkWidget GtkWidget;
typedef struct _WebKitWebView WebKitWebView;

namespace webview {

struct WindowOptions {
    std::string BridgeName = "guide";
    std::vector<std::filesystem::path> AllowedFolders;
    std::string UserAgent;
    bool Transparent = false;
    unsigned long TransientFor = 0; // X11 window to stay above; 0 for none
};

// Writes one protocol line ("verb text") to standard output.
void Report(const std::string& verb, const std::string& text = {});

class WebViewWindow {
public:
    explicit WebViewWindow(WindowOptions options);

    // One command line from the guide; false once the window should close.
    bool Handle(const std::string& line);

    const WindowOptions& Options() const { return options_; }
    // Whether the page may go to an address (the same rule as the guide's).
    bool MayShow(const std::string& address, std::string& reason) const;

private:
    void Load(const std::string& address);
    void Move(const std::string& argument);
    void Show();

    WindowOptions options_;
    GtkWidget* window_ = nullptr;
    WebKitWebView* view_ = nullptr;
    bool transientSet_ = false;
};

} // namespace webview
