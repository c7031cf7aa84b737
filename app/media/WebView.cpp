/*
 * Shows web addresses directly, and asset pages by way of a copy in the data folder that is loaded
 * by a file address. Open makes the view when there is none, places it in window pixels and fits
 * the element to the same rectangle before it chooses between the two routes. The name check in
 * PageCopyPath decides both where CopyPage writes and what Open loads, so the two agree. The
 * enable, disable and destroy hooks pass the element's state on to the view, and test view_
 * because it is null before the first Open and after OnDestroy.
 */
#include "app/media/WebView.h"

#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/core/TextHelpers.h"
#include "platform/media/Media.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"

#include <system_error>

namespace guide {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view PageExtension = ".html";

// Other characters pass unchanged, so an address that is already escaped is not escaped twice: "a
// b%20c" gives "a%20b%20c".
std::string BlanksEscaped(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == ' ') {
            out += "%20";
        } else {
            out += c;
        }
    }
    return out;
}

// A relative name that stays inside the folder it is joined to.
bool StaysInside(const fs::path& relative) {
    // Joining a rooted path to a folder can replace the folder, so such a name is refused like an
    // empty one.
    if (relative.empty() || relative.has_root_path()) {
        return false;
    }
    // Inner ".." parts are folded before the test: "a/../b.html" becomes "b.html" and passes,
    // "a/../../b" becomes "../b" and fails, and "a/.." becomes ".", the folder itself, which fails
    // too.
    const fs::path normal = relative.lexically_normal();
    return !normal.empty() && *normal.begin() != ".." && normal != ".";
}

} // namespace

std::optional<fs::path> WebView::PageCopyPath(const std::string& relative) {
    // A backslash separates folders on some systems the pages were written on.
    std::string name = relative;
    // This must come before the path is built: where a backslash is an ordinary character,
    // "..\x.html" would be one file name and pass the ".." test.
    for (char& c : name) {
        if (c == '\\') {
            c = '/';
        }
    }
    const fs::path path(name);
    if (name.find('\0') != std::string::npos || !StaysInside(path)) {
        platform::Log::Error("WebView.Open: the page name leads outside the assets: " +
                             platform::LogExcerpt(relative));
        return std::nullopt;
    }
    return platform::Platform::Current().GetPaths().DataDir / path.lexically_normal();
}

// A window of 1000 by 2000 gives bottom 500 and the rectangle {5, 100, 990, 1400}.
platform::WebViewRect WebView::Placement(int windowWidth, int windowHeight) {
    const int bottom = windowHeight / 4;
    return {5, 100, windowWidth - 10, windowHeight - 100 - bottom};
}

void WebView::MakeView() {
    platform::WebViewOptions options;
    options.BridgeName = BridgeName;
    // The copies made by CopyPage lie under this folder, so the file addresses that Open loads
    // need it in the list.
    options.AllowedFolders = {platform::Platform::Current().GetPaths().DataDir};
    options.Transparent = false;
    view_ = platform::Media::Current().WebViews().Create(options);
    message_ =
        view_->OnMessage([](const std::string& text) { platform::Log::Info("CallFromJS[" + text + "]"); });
    error_ =
        view_->OnError([](const std::string& text) { platform::Log::Info("CallOnError[" + text + "]"); });
    started_ = view_->OnLoadStarted(
        [](const std::string& address) { platform::Log::Info("CallOnStarted[" + address + "]"); });
    // This handler captures this, unlike the other three, so it must be reset before the object
    // goes. The script uses the same bridge name as the options.
    loaded_ = view_->OnLoaded([this](const std::string& address) {
        platform::Log::Info("CallOnLoaded[" + address + "]");
        if (view_) {
            view_->RunScript(std::string("window.webkit.messageHandlers.") + BridgeName +
                             ".postMessage('ua=' + navigator.userAgent);");
        }
    });
}

// Url is taken by value because the coroutine reads it again after the wait, when a caller's
// string may be gone.
platform::Sequence WebView::Open(std::string Url) {
    if (!view_) {
        MakeView();
    }
    if (auto* canvas = GetElement().GetCanvas()) {
        const platform::WebViewRect rect = Placement(canvas->PixelWidth(), canvas->PixelHeight());
        view_->SetRect(rect);
        FitElement(rect, canvas->PixelHeight(), canvas->Scale());
    }
    view_->SetVisible(true);
    if (Url.starts_with("http")) {
        view_->Load(BlanksEscaped(Url));
        co_return;
    }
    co_await platform::NextFrame();
    if (!CopyPage(Url)) {
        co_return;
    }
    // CopyPage has already accepted this name, and the same function yields the same target. The
    // view is tested again because it may have been closed since the wait.
    const auto copied = PageCopyPath(Url);
    if (copied && view_) {
        view_->Load("file://" + BlanksEscaped(copied->string()));
    }
}

// Pixels divided by the scale give canvas units. With scale 2, window height 2000 and the
// rectangle {5, 100, 990, 1400}, top is 50, bottom 250 and side 2.5, so the size delta is {-5,
// -300} and the centre moves up by 100.
void WebView::FitElement(const platform::WebViewRect& rect, int windowHeight, float scale) {
    // The element stands where the page's window is, so what is drawn around the window fits it.
    if (scale <= 0) {
        return;
    }
    platform::Element& element = GetElement();
    const float top = float(rect.Y) / scale;
    const float bottom = float(windowHeight - rect.Y - rect.Height) / scale;
    const float side = float(rect.X) / scale;
    element.SetAnchors({0, 0}, {1, 1});
    element.SetPivot({0.5f, 0.5f});
    element.SetSizeDelta({-2 * side, -(top + bottom)});
    element.SetAnchoredPosition({0, (bottom - top) / 2});
}

bool WebView::CopyPage(const std::string& Url) {
    if (!Url.ends_with(PageExtension)) {
        platform::Log::Error("WebView.Open: not a web address nor an .html page: " +
                             platform::LogExcerpt(Url));
        return false;
    }
    const fs::path& assets = platform::Platform::Current().GetPaths().AssetsDir;
    const std::string stem = Url.substr(0, Url.size() - PageExtension.size());
    // The page comes last, so its companions have been dealt with before success is reported.
    for (const char* extension : {".jpg", ".js", ".html"}) {
        const std::string name = stem + extension;
        const auto target = PageCopyPath(name);
        if (!target) {
            return false;
        }
        const fs::path source = assets / fs::path(name).lexically_normal();
        std::error_code error;
        // The companions are optional; the page itself is shown only once it is copied.
        const bool page = std::string_view(extension) == PageExtension;
        if (!fs::is_regular_file(source, error)) {
            if (page) {
                platform::Log::Error("WebView.Open: the page is not in the assets: " + name);
                return false;
            }
            continue;
        }
        // A failure here is not tested by itself, since copy_file then fails as well and sets the
        // error again.
        fs::create_directories(target->parent_path(), error);
        // Overwriting renews the copy on each Open, so a changed asset replaces an older copy.
        fs::copy_file(source, *target, fs::copy_options::overwrite_existing, error);
        if (error) {
            platform::Log::Error("WebView.Open: the page could not be copied: " + name + " (" +
                                 error.message() + ")");
            if (page) {
                return false;
            }
        }
    }
    return true;
}

void WebView::OnEnable() {
    if (view_) {
        view_->SetVisible(true);
    }
}

void WebView::OnDisable() {
    if (view_) {
        view_->SetVisible(false);
    }
}

void WebView::OnDestroy() {
    // The handlers are released before the view closes, so closing cannot call back into this
    // object.
    message_.Reset();
    error_.Reset();
    started_.Reset();
    loaded_.Reset();
    if (view_) {
        view_->Close();
        view_.reset();
    }
}

} // namespace guide
