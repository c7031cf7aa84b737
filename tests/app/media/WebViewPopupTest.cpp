/*
 * Opens local pages and web addresses in the pop-up and reads the result from the simulated web
 * view, which records its calls and lets a test inject messages and errors. A local page goes from
 * the assets to the data folder with its companions before the view loads the copy, while a
 * refused address leaves the view where it was. The last test follows the fade, which ties
 * together the canvas alpha, the sibling order and the visibility of the view. Effects that need
 * the frame loop are checked after running frames, the others straight after the call.
 */
#include "app/media/YoutubePlayer.h"
#include "app/startup/AppControllers.h"
#include "platform/media/SimWebView.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/scene/testing/SceneHarness.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>

namespace fs = std::filesystem;

namespace {

// The assets of the build with a local page beside them ("pages/Old Mill/tour.html" with its
// picture and script), the pop-up in a 360 × 640 window.
fs::path AssetsWithPage(const fs::path& root) {
    // An empty GUIDE_ASSETS_DIR counts as unset, and the assets of the source tree are used.
    const char* built = std::getenv("GUIDE_ASSETS_DIR");
    const fs::path assets = built && *built ? fs::path(built) : fs::path(GUIDE_SOURCE_DIR) / "assets";
    for (const auto& entry : fs::directory_iterator(assets)) {
        // Linking entry by entry keeps the root a real temporary directory, so the pages below are
        // written there and not into the real assets. The target is made absolute because a
        // relative link would be resolved from the directory that holds the link.
        fs::create_directory_symlink(fs::absolute(entry.path()), root / entry.path().filename());
    }
    fs::create_directories(root / "pages" / "Old Mill");
    testing_support::WriteBytes(root / "pages" / "Old Mill" / "tour.html",
                                "<html><body>Old mill</body></html>");
    // The companions share the page's folder and its stem "tour"; "lonely.html" has none, for the
    // case without them.
    testing_support::WriteBytes(root / "pages" / "Old Mill" / "tour.jpg", "\xff\xd8 picture");
    testing_support::WriteBytes(root / "pages" / "Old Mill" / "tour.js", "console.log('tour');");
    testing_support::WriteBytes(root / "pages" / "lonely.html", "<html></html>");
    return root;
}

platform::SceneHarnessOptions Options(const fs::path& assets) {
    platform::SceneHarnessOptions options;
    options.Sim.AssetsDir = assets;
    // GUIDE_SCREENSHOT_SIZE ("412x915") runs the window at another size, for a look at the shots.
    if (const char* size = std::getenv("GUIDE_SCREENSHOT_SIZE")) {
        std::sscanf(size, "%dx%d", &options.Headless.PixelWidth, &options.Headless.PixelHeight);
    }
    return options;
}

class WebViewPopup : public ::testing::Test {
protected:
    // The assets folder is filled while the harness options are put together, so it is complete
    // before the simulated platform starts with it.
    WebViewPopup() : h(Options(AssetsWithPage(assets.Path()))) {
        guide::RegisterAppControllers();
        platform::TemplateLibrary::Current().AddScene(R"({"scene": "web_page", "elements": [
            {"name": "Canvas", "tag": "Canvas", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0],
             "children": [{"name": "Below", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0]}]}]})",
                                                      "web page");
        h.LoadScene("web_page");
        h.RunFrames(1);
        // "Below" is already child 0 of the canvas, which gives the pop-up a sibling to be in
        // front of or behind.
        popup = h.Instantiate("UIYoutubePlayer", "Canvas")->GetComponent<guide::YoutubePlayer>();
    }
    ~WebViewPopup() override { platform::TemplateLibrary::Current().Clear(); }

    // The tests call this only after a first Open, when there is a view to return.
    platform::SimWebView* View() { return h.GetMedia().SimWebViews()->Last(); }
    // Compares whole entries of the list of calls, so the text must match exactly, while the
    // position in the list does not matter.
    bool Called(const std::string& call) {
        const auto& calls = View()->Calls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    float Alpha() { return popup->PlayerCanvas->Alpha(); }
    fs::path Data() { return h.GetPlatform().GetPaths().DataDir; }
    // With GUIDE_SCREENSHOT_DIR set, a PNG of the window (the page itself is the web view's own
    // window on the desktop, not drawn here).
    void Shot(const std::string& name) {
        // The window size is part of the file name, so shots taken at different sizes do not
        // overwrite each other.
        if (const char* dir = std::getenv("GUIDE_SCREENSHOT_DIR"); dir && *dir) {
            const auto& c = h.GetCanvas();
            h.App().Screenshot(fs::path(dir) / (name + "_" + std::to_string(c.PixelWidth()) + "x" +
                                                std::to_string(c.PixelHeight()) + ".png"));
        }
    }

    // Must stay above h: members are built in order of declaration, and the initializer of h
    // already uses this path. In reverse order the harness goes first and the files after it.
    testing_support::TempDir assets;
    platform::SceneHarness h;
    guide::YoutubePlayer* popup = nullptr;
};

} // namespace

TEST_F(WebViewPopup, ALocalPageIsCopiedWithItsCompanionsAndShownFromTheCopy) {
    popup->Open("pages/Old Mill/tour.html");
    EXPECT_EQ(popup->GetElement().SiblingIndex(), 1) << "in front of its siblings";
    EXPECT_TRUE(popup->IsActive);
    h.RunFrames(1);
    const fs::path copied = Data() / "pages" / "Old Mill";
    // The page is loaded only after its own copy, the last of the three, is in place.
    for (const char* name : {"tour.jpg", "tour.js", "tour.html"}) {
        EXPECT_EQ(testing_support::ReadBytes(copied / name),
                  testing_support::ReadBytes(assets.Path() / "pages" / "Old Mill" / name))
            << name;
    }
    const std::string address = "file://" + (copied / "tour.html").string();
    std::string escaped = address;
    // Swaps the 8 characters of "Old Mill" for the escaped form. The rest of the address is taken
    // as it is, so the temporary path must not hold anything that needs escaping.
    escaped.replace(escaped.find("Old Mill"), 8, "Old%20Mill");
    EXPECT_EQ(View()->Address(), escaped);
    // The numbers hold for the default window only: 360 - 2 × 5 = 350 wide and 640 - 100 - 640 / 4
    // = 380 high.
    if (h.GetCanvas().PixelWidth() == 360 && h.GetCanvas().PixelHeight() == 640) {
        EXPECT_TRUE(Called("rect 5 100 350 380"))
            << "5 at the sides, 100 at the top, a quarter at the bottom";
    }
    EXPECT_TRUE(Called("visible true"));

    h.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(Alpha(), 1);
    Shot("web_popup");
    EXPECT_TRUE(h.Log().Contains("CallOnStarted[" + escaped + "]"));
    EXPECT_TRUE(h.Log().Contains("CallOnLoaded[" + escaped + "]"));
    EXPECT_TRUE(
        Called("script window.webkit.messageHandlers.guide.postMessage('ua=' + navigator.userAgent);"))
        << "the loaded page reports its browser";
    // The test plays the part of the page: the script above is only looked up among the recorded
    // calls, and its answer is injected here. Messages and errors reach the log in the frames that
    // follow.
    View()->InjectMessage("ua=Test/1.0");
    View()->InjectError("net::ERR_BLOCKED");
    h.RunFrames(3);
    EXPECT_TRUE(h.Log().Contains("CallFromJS[ua=Test/1.0]"));
    EXPECT_TRUE(h.Log().Contains("CallOnError[net::ERR_BLOCKED]"));

    // A page without companions is shown all the same; the view is reused.
    auto* first = View();
    // Opened without closing the first page, so the same view has to change its address.
    popup->Open("pages/lonely.html");
    h.RunFrames(2);
    EXPECT_EQ(View(), first);
    EXPECT_EQ(View()->Address(), "file://" + (Data() / "pages" / "lonely.html").string());
}

TEST_F(WebViewPopup, AddressesAreSentWithEscapedBlanksAndAnythingElseIsRefused) {
    popup->Open("https://example.org/old mill/a b.html");
    EXPECT_EQ(View()->Address(), "https://example.org/old%20mill/a%20b.html");

    struct Case {
        const char* url;
        const char* logged;
    };
    // The second path goes into "pages", back to the root and then one level above it, so a check
    // for a leading ".." would miss it. The fourth does the same with backslashes. The last is
    // well formed and fails only because there is no such file.
    for (const Case& c : {Case{"../../etc/passwd.html", "leads outside the assets"},
                          Case{"pages/../../outside.html", "leads outside the assets"},
                          Case{"/etc/hosts.html", "leads outside the assets"},
                          Case{"pages\\..\\..\\x.html", "leads outside the assets"},
                          Case{"javascript:alert(1)", "not a web address nor an .html page"},
                          Case{"file:///etc/passwd", "not a web address nor an .html page"},
                          Case{"pages/missing.html", "the page is not in the assets"}}) {
        SCOPED_TRACE(c.url);
        // Several cases expect the same text, so an entry left from the case before would satisfy
        // the check.
        h.Log().Clear();
        popup->Open(c.url);
        h.RunFrames(2);
        EXPECT_TRUE(h.Log().Contains(platform::LogLevel::Error, c.logged));
        EXPECT_EQ(View()->Address(), "https://example.org/old%20mill/a%20b.html")
            << "nothing else was loaded";
    }
    // "pages/../../outside.html" would land beside the root it is resolved against, so both the
    // source and the target side of the copy are looked at.
    EXPECT_FALSE(fs::exists(assets.Path().parent_path() / "outside.html"));
    EXPECT_FALSE(fs::exists(Data().parent_path() / "outside.html"));

    // An address that only looks like one is refused by the view.
    h.Log().Clear();
    // The text begins like a web address, so the refusal arrives through the view's error callback
    // and not as one of the errors above.
    popup->Open("httpx://example.org/");
    h.RunFrames(2);
    EXPECT_TRUE(h.Log().Contains("CallOnError["));
    EXPECT_EQ(View()->Address(), "https://example.org/old%20mill/a%20b.html");
}

TEST_F(WebViewPopup, ClosingWhileItFadesInHidesItAtOnce) {
    popup->Open("https://example.org/");
    // Stops in the middle of the fade in, which the two assertions make sure of; a finished fade
    // would take the other way out, tested below.
    h.RunSeconds(0.1);
    ASSERT_GT(Alpha(), 0);
    ASSERT_LT(Alpha(), 1);
    popup->Close();
    // No frame runs between Close and these checks: everything has to be undone within the call
    // itself.
    EXPECT_FALSE(popup->IsActive);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FALSE(popup->GetElement().Child(0)->ActiveSelf());
    EXPECT_FALSE(View()->Visible()) << "no page window stays over the guide";
    EXPECT_FALSE(popup->PlayerCanvas->BlocksRaycasts());
    EXPECT_EQ(popup->GetElement().SiblingIndex(), 0) << "behind its siblings";
    // Longer than the rest of the fade in, which would raise the alpha again if it were still
    // running.
    h.RunSeconds(0.5);
    EXPECT_FLOAT_EQ(Alpha(), 0) << "the fade in does not come back";

    // Open to the end, then the close button fades it out.
    popup->Open("https://example.org/");
    h.RunSeconds(0.4);
    EXPECT_TRUE(View()->Visible());
    // With the fade in finished, closing fades out instead. The view stays visible halfway, at
    // 0.15 seconds, and is hidden together with the pop-up by 0.45 seconds.
    h.Tap("Canvas/UIYoutubePlayer/Close");
    h.RunSeconds(0.15);
    EXPECT_GT(Alpha(), 0) << "fading out";
    EXPECT_TRUE(View()->Visible());
    h.RunSeconds(0.3);
    EXPECT_FLOAT_EQ(Alpha(), 0);
    EXPECT_FALSE(View()->Visible());
}
