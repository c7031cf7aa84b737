#pragma once

#include "platform/core/CallbackList.h"
#include "platform/core/Sequence.h"
#include "platform/media/WebView.h"
#include "platform/ui/Component.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace guide {

// Shows a web address, or a page of the read-only assets, in the platform's embedded web view,
// placed over the guide's window below the header and above the lower quarter; the page's
// bridge messages, its errors and its load starts and ends are logged. The view is made on the
// first Open and reused; it is hidden while this element is inactive and closed with it.
class WebView : public platform::Component {
public:
    // Url: an http or https address (blanks sent as "%20"), or the assets path of a page ending
    // in ".html", which is copied to the data folder together with its ".jpg" and ".js" (same
    // name) and shown from there. Anything else is refused with a log line.
    platform::Sequence Open(std::string Url);

    platform::WebView* View() const { return view_.get(); }

    // Where the copy of an assets page goes, or nothing (logged) when the name would lead
    // outside the assets or the data folder.
    static std::optional<std::filesystem::path> PageCopyPath(const std::string& relative);
    // The view's place in the window's pixels: 5 at the sides, 100 at the top, a quarter of
    // the height at the bottom.
    static platform::WebViewRect Placement(int windowWidth, int windowHeight);

    static constexpr const char* BridgeName = "guide";

protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    void MakeView();
    void FitElement(const platform::WebViewRect& rect, int windowHeight, float scale);
    bool CopyPage(const std::string& Url);

    std::unique_ptr<platform::WebView> view_;
    platform::CallbackSubscription message_, error_, started_, loaded_;
};

} // namespace guide
