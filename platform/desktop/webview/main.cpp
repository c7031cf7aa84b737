// guide-webview: shows web pages for the guide in a window of their own. The guide starts it,
// sends commands on its standard input and reads events from its standard output, one line each
// (see docs/media.md). It ends on "close", when its input ends, or when its window is closed.

#include "platform/desktop/webview/WebViewWindow.h"

#include <CLI/CLI.hpp>
#include <glib-unix.h>
#include <gtk/gtk.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

struct Input {
    webview::WebViewWindow* Window = nullptr;
    std::string Pending;
};

gboolean OnInput(gint fd, GIOCondition, gpointer data) {
    auto& input = *static_cast<Input*>(data);
    char buffer[4096];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0) {
            input.Pending.append(buffer, static_cast<size_t>(n));
            continue;
        }
        if (n == 0) {
            gtk_main_quit(); // the guide has gone
            return G_SOURCE_REMOVE;
        }
        break;
    }
    size_t start = 0;
    for (size_t end; (end = input.Pending.find('\n', start)) != std::string::npos; start = end + 1) {
        if (!input.Window->Handle(input.Pending.substr(start, end - start))) {
            gtk_main_quit();
            return G_SOURCE_REMOVE;
        }
    }
    input.Pending.erase(0, start);
    return G_SOURCE_CONTINUE;
}

} // namespace

int main(int argc, char** argv) {
    webview::WindowOptions options;
    std::vector<std::string> folders;
    CLI::App cli{"Web pages for the guide"};
    cli.add_option("--bridge", options.BridgeName, "name of the page's script message handler");
    cli.add_option("--allow-folder", folders, "folder whose files may be shown (repeatable)");
    cli.add_option("--user-agent", options.UserAgent, "user agent instead of the engine's own");
    cli.add_flag("--transparent", options.Transparent, "transparent page background");
    cli.add_option("--transient-for", options.TransientFor, "X11 window to stay above");
    CLI11_PARSE(cli, argc, argv);
    options.AllowedFolders.assign(folders.begin(), folders.end());

    ::signal(SIGPIPE, SIG_IGN); // a guide that has gone is noticed when its input ends
    if (!gtk_init_check(&argc, &argv)) {
        std::fprintf(stderr, "guide-webview: no display\n");
        return 2;
    }
    webview::WebViewWindow window(options);
    Input input{&window, {}};
    ::fcntl(STDIN_FILENO, F_SETFL, ::fcntl(STDIN_FILENO, F_GETFL) | O_NONBLOCK);
    g_unix_fd_add(STDIN_FILENO, static_cast<GIOCondition>(G_IO_IN | G_IO_HUP | G_IO_ERR), OnInput, &input);
    webview::Report("ready");
    gtk_main();
    return 0;
}
