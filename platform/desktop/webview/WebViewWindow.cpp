/*
 * Hosts one WebKitGTK view in an undecorated window and speaks a line protocol about it. Commands
 * enter through Handle, which loads pages, runs scripts or places the window; WebKit and GTK
 * signals come back through the callbacks, which write event lines with Report. MayShow is the one
 * gate for addresses, asked both for a load command and for navigation the page starts itself.
 * Everything depends on the GTK main loop, and GTK must be initialised before the window is
 * constructed.
 */
#include "platform/desktop/webview/WebViewWindow.h"

#include "platform/core/LineCodec.h"
#include "platform/core/WebAddress.h"

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <cstdio>
#include <sstream>

namespace webview {

namespace {

std::string Text(const char* text) {
    return text ? text : "";
}

void OnMessage(WebKitUserContentManager*, WebKitJavascriptResult* result, gpointer) {
    JSCValue* value = webkit_javascript_result_get_js_value(result);
    // A string is passed on as its bare text and any other value as JSON, so the page may post
    // objects too. Either call returns memory that must be freed here.
    char* text = jsc_value_is_string(value) ? jsc_value_to_string(value) : jsc_value_to_json(value, 0);
    Report("message", Text(text));
    g_free(text);
}

void OnLoadChanged(WebKitWebView* view, WebKitLoadEvent event, gpointer) {
    if (event == WEBKIT_LOAD_STARTED) {
        Report("started", Text(webkit_web_view_get_uri(view)));
    } else if (event == WEBKIT_LOAD_FINISHED) {
        Report("loaded", Text(webkit_web_view_get_uri(view)));
    }
}

gboolean OnLoadFailed(WebKitWebView*, WebKitLoadEvent, gchar* address, GError* error, gpointer) {
    Report("error", Text(address) + ": " + Text(error ? error->message : nullptr));
    // FALSE lets WebKit go on with its own handling of the failure.
    return FALSE;
}

// Returning TRUE means the decision has been made here; FALSE leaves it to WebKit, which goes on
// with the navigation. Other kinds of decision, such as those on responses, are left alone.
gboolean OnDecidePolicy(WebKitWebView* view, WebKitPolicyDecision* decision, WebKitPolicyDecisionType type,
                        gpointer data) {
    if (type != WEBKIT_POLICY_DECISION_TYPE_NAVIGATION_ACTION &&
        type != WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        return FALSE;
    }
    auto* window = static_cast<WebViewWindow*>(data);
    WebKitNavigationAction* action =
        webkit_navigation_policy_decision_get_navigation_action(WEBKIT_NAVIGATION_POLICY_DECISION(decision));
    const std::string address =
        Text(webkit_uri_request_get_uri(webkit_navigation_action_get_request(action)));
    std::string reason;
    if (!window->MayShow(address, reason)) {
        webkit_policy_decision_ignore(decision);
        Report("error", "refused " + address + ": " + reason);
        return TRUE;
    }
    if (type == WEBKIT_POLICY_DECISION_TYPE_NEW_WINDOW_ACTION) {
        webkit_policy_decision_ignore(decision); // one window: the link opens here
        webkit_web_view_load_uri(view, address.c_str());
        return TRUE;
    }
    return FALSE;
}

void OnProcessEnded(WebKitWebView*, WebKitWebProcessTerminationReason, gpointer) {
    Report("error", "the page's web process ended");
}

void OnScriptDone(GObject* view, GAsyncResult* result, gpointer) {
    GError* error = nullptr;
    // The finish call collects the outcome of the script started in Handle. It sets either the
    // error or the value, and whichever is set is owned here and must be released.
    JSCValue* value = webkit_web_view_evaluate_javascript_finish(WEBKIT_WEB_VIEW(view), result, &error);
    if (error) {
        // A script whose last value cannot be handed back (a promise, say) has still run.
        if (!g_error_matches(error, WEBKIT_JAVASCRIPT_ERROR, WEBKIT_JAVASCRIPT_ERROR_INVALID_RESULT)) {
            Report("error", "script: " + Text(error->message));
        }
        g_error_free(error);
    }
    if (value) {
        g_object_unref(value);
    }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
    Report("closed");
    gtk_main_quit();
    // TRUE keeps GTK from destroying the window, so its pointers stay valid while the main loop
    // winds down.
    return TRUE;
}

} // namespace

void Report(const std::string& verb, const std::string& text) {
    // The text is escaped before the line end is added, and an empty text leaves the verb alone
    // without a trailing blank: "closed" and a line end.
    const std::string line = (text.empty() ? verb : verb + " " + platform::EscapeLine(text)) + "\n";
    std::fwrite(line.data(), 1, line.size(), stdout);
    // Output to a pipe is held back in a buffer, so without the flush the reader could wait long
    // for an event.
    std::fflush(stdout);
}

WebViewWindow::WebViewWindow(WindowOptions options) : options_(std::move(options)) {
    window_ = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_decorated(GTK_WINDOW(window_), FALSE);
    gtk_window_set_skip_taskbar_hint(GTK_WINDOW(window_), TRUE);
    gtk_window_set_keep_above(GTK_WINDOW(window_), TRUE);
    g_signal_connect(window_, "delete-event", G_CALLBACK(OnDelete), nullptr);

    WebKitUserContentManager* manager = webkit_user_content_manager_new();
    // The part after "::" selects one handler by name: "guide" gives
    // "script-message-received::guide". The signal is connected before the handler is registered,
    // so no early message is missed.
    const std::string signal = "script-message-received::" + options_.BridgeName;
    g_signal_connect(manager, signal.c_str(), G_CALLBACK(OnMessage), nullptr);
    webkit_user_content_manager_register_script_message_handler(manager, options_.BridgeName.c_str());
    view_ = WEBKIT_WEB_VIEW(webkit_web_view_new_with_user_content_manager(manager));
    // The view holds its own reference to the manager, so the one from its creation is given up
    // here.
    g_object_unref(manager);
    if (!options_.UserAgent.empty()) {
        webkit_settings_set_user_agent(webkit_web_view_get_settings(view_), options_.UserAgent.c_str());
    }
    if (options_.Transparent) {
        const GdkRGBA clear = {0, 0, 0, 0};
        webkit_web_view_set_background_color(view_, &clear);
    }
    g_signal_connect(view_, "load-changed", G_CALLBACK(OnLoadChanged), nullptr);
    g_signal_connect(view_, "load-failed", G_CALLBACK(OnLoadFailed), nullptr);
    // This callback gets the object's address, so the object must stay where it is for as long as
    // the view can send signals.
    g_signal_connect(view_, "decide-policy", G_CALLBACK(OnDecidePolicy), this);
    g_signal_connect(view_, "web-process-terminated", G_CALLBACK(OnProcessEnded), nullptr);
    gtk_container_add(GTK_CONTAINER(window_), GTK_WIDGET(view_));
}

bool WebViewWindow::MayShow(const std::string& address, std::string& reason) const {
    // A blank page has no "://" and would be refused by the general check, so it is let through
    // first; the reason is then left untouched.
    if (address == "about:blank") {
        return true;
    }
    const auto check = platform::CheckWebAddress(address, options_.AllowedFolders);
    reason = check.Reason;
    return check.Allowed;
}

bool WebViewWindow::Handle(const std::string& line) {
    const auto command = platform::LineCommand::Parse(line);
    const std::string argument = platform::UnescapeLine(command.Argument);
    if (command.Verb == "load") {
        Load(argument);
    } else if (command.Verb == "script") {
        // The length -1 means the text ends at its zero byte. The script runs asynchronously: this
        // call returns at once and OnScriptDone hears of the end.
        webkit_web_view_evaluate_javascript(view_, argument.c_str(), -1, nullptr, nullptr, nullptr,
                                            OnScriptDone, nullptr);
    } else if (command.Verb == "move") {
        Move(argument);
    } else if (command.Verb == "show") {
        Show();
    } else if (command.Verb == "hide") {
        gtk_widget_hide(window_);
    } else if (command.Verb == "close") {
        // False tells the caller to stop the main loop. An unknown or refused command only reports
        // an error and returns true, so the next line is still read.
        Report("closed");
        return false;
    } else {
        Report("error", "unknown command: " + command.Verb);
    }
    return true;
}

void WebViewWindow::Load(const std::string& address) {
    std::string reason;
    if (!MayShow(address, reason)) {
        Report("error", "refused " + address + ": " + reason);
        return;
    }
    webkit_web_view_load_uri(view_, address.c_str());
}

void WebViewWindow::Move(const std::string& argument) {
    std::istringstream in(argument);
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    // "10 20 300 200" places a window of 300 by 200 at (10, 20). The position may be negative, but
    // an unreadable number or a size of zero or less leaves the window as it was.
    if (!(in >> x >> y >> width >> height) || width <= 0 || height <= 0) {
        Report("error", "bad rectangle: " + argument);
        return;
    }
    // The default size matters only until the window is first shown; the resize is what changes
    // one already on screen.
    gtk_window_set_default_size(GTK_WINDOW(window_), width, height);
    gtk_window_resize(GTK_WINDOW(window_), width, height);
    gtk_window_move(GTK_WINDOW(window_), x, y);
}

void WebViewWindow::Show() {
    // Showing comes first because the GDK window needed below exists only once the widget is
    // realised.
    gtk_widget_show_all(window_);
    if (options_.TransientFor == 0 || transientSet_) {
        return;
    }
    // Set before the display is checked, so the link is tried once, even when the display is not
    // X11 or the other window has gone.
    transientSet_ = true;
    GdkDisplay* display = gdk_display_get_default();
    if (!GDK_IS_X11_DISPLAY(display)) {
        return;
    }
    GdkWindow* guide = gdk_x11_window_foreign_new_for_display(display, options_.TransientFor);
    if (guide) {
        gdk_window_set_transient_for(gtk_widget_get_window(window_), guide);
    }
}

} // namespace webview
