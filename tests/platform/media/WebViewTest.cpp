/*
 * Tests web views at three levels: a simulated view, a view that talks over text lines to a shell
 * script, and the real program on a virtual display. An Events object subscribes to a view and
 * writes down what it reports as strings, which the tests compare by content and order. Reports
 * arrive as frames run, so the tests either run a fixed number of simulated frames or use
 * RunUntil, which gives another process real time to answer. Pages come from a temporary folder,
 * the only one the views may load from.
 */
#include "platform/core/ChildProcess.h"
#include "platform/core/Log.h"
#include "platform/media/ProcessWebView.h"
#include "platform/media/SimWebView.h"
#include "platform/sim/SimPlatform.h"
#include "tests/support/MediaFixtures.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

namespace {

using platform::WebViewOptions;
using testing_support::TempDir;

// Everything a view tells, in order, as "kind text".
struct Events {
    // The callbacks capture this, so an Events object must stay where it was built; a copy would
    // leave them writing to the first one.
    explicit Events(platform::WebView& view) {
        subscriptions.push_back(
            view.OnMessage([this](const std::string& t) { All.push_back("message " + t); }));
        subscriptions.push_back(view.OnError([this](const std::string& t) { All.push_back("error " + t); }));
        subscriptions.push_back(
            view.OnLoadStarted([this](const std::string& t) { All.push_back("started " + t); }));
        subscriptions.push_back(
            view.OnLoaded([this](const std::string& t) { All.push_back("loaded " + t); }));
        subscriptions.push_back(view.OnClosed([this] { All.push_back("closed"); }));
    }
    // An entry matches as a whole, kind and text together; a closed event has no text and is just
    // its kind.
    bool Has(const std::string& event) const { return std::find(All.begin(), All.end(), event) != All.end(); }
    std::vector<std::string> All;
    // Declared after All, so the subscriptions are destroyed first, while the list they write to
    // still exists.
    std::vector<platform::CallbackSubscription> subscriptions;
};

class WebViewTest : public ::testing::Test {
protected:
    WebViewTest() {
        std::filesystem::create_directories(dir / "pages");
        // The temporary stream is closed at the end of the statement, so the page is complete on
        // disk before a test loads it.
        std::ofstream(dir / "pages/page.html") << "<html><body>page</body></html>";
    }
    WebViewOptions Options() {
        WebViewOptions options;
        options.AllowedFolders = {dir / "pages"};
        return options;
    }
    // Real-time frames until the condition holds (a bounded number).
    template <typename Condition> bool RunUntil(Condition condition, int milliseconds = 10000) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        while (!condition() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            sim.RunFrames(1);
        }
        // Asked once more, so that a condition met by the very last frame still counts.
        return condition();
    }

    // Declared first and so destroyed last: the folder is still there while sim and log are torn
    // down.
    TempDir dir;
    platform::SimPlatform sim;
    platform::LogCapture log;
};

TEST_F(WebViewTest, SimulatedViewsLogTheCallsAndReportAtTheFollowingFrames) {
    platform::SimWebViewService service(sim.Instance->Loop());
    auto view = service.Create(Options());
    // Last gives the view made most recently, and null once that view is destroyed, as the end of
    // this test checks.
    ASSERT_EQ(service.Last(), view.get());
    Events events(*view);
    const std::string page = "file://" + (dir / "pages/page.html").string();
    const std::string missing = "file://" + (dir / "pages/missing.html").string();

    view->SetRect({5, 100, 350, 380});
    view->SetVisible(true);
    EXPECT_TRUE(view->Load(page));
    // A load takes two frames here: the first reports the start, the second the end.
    sim.RunFrames(1);
    EXPECT_EQ(events.All, (std::vector<std::string>{"started " + page}));
    sim.RunFrames(1);
    EXPECT_EQ(events.All.back(), "loaded " + page);

    // No frame runs before the checks below: a refusal is reported and logged within the call
    // itself, and Load returns false.
    EXPECT_FALSE(view->Load("file:///etc/passwd"));
    EXPECT_TRUE(events.Has("error refused file:///etc/passwd: the file is outside the allowed folders"));
    EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "WebView refused: file:///etc/passwd"));
    EXPECT_FALSE(view->Load("javascript:alert(1)"));

    // A missing file inside the allowed folder is accepted, so Load returns true and the error
    // follows in a later frame.
    EXPECT_TRUE(view->Load(missing));
    service.Last()->InjectMessage("hello");
    view->RunScript("window.x = 1");
    sim.RunFrames(4);
    EXPECT_TRUE(events.Has("error " + missing + ": the file does not exist"));
    EXPECT_EQ(events.All.back(), "message hello");

    view->Close();
    sim.RunFrames(1);
    EXPECT_EQ(events.All.back(), "closed");
    EXPECT_FALSE(view->IsOpen());
    // A closed view takes no further load.
    EXPECT_FALSE(view->Load(page));
    // Only calls that were carried out are listed: the two refused addresses and the load after
    // closing do not appear.
    EXPECT_EQ(service.Last()->Calls(),
              (std::vector<std::string>{"rect 5 100 350 380", "visible true", "load " + page,
                                        "load " + missing, "script window.x = 1", "close"}));
    EXPECT_TRUE(log.Contains("WebView load: " + page));
    EXPECT_TRUE(log.Contains("WebView rect: 5 100 350 380"));
    view.reset();
    EXPECT_EQ(service.Last(), nullptr);
}

// ProcessWebView against a stand-in program that speaks the protocol, so no display is needed.
class ProcessWebViewTest : public WebViewTest {
protected:
    // Writes the script and returns its path. It first reports its arguments, then answers
    // commands line by line until close or the end of its input. Reading with IFS= and -r keeps
    // spaces and backslashes as sent, so escaped text goes back unchanged. The crash case must
    // stay above the general script case, because the shell takes the first pattern that matches.
    std::filesystem::path StandIn() {
        const auto program = dir / "stand-in";
        std::ofstream(program) << R"(#!/bin/sh
echo "message args $*"
echo ready
while IFS= read -r line; do
  case "$line" in
    load\ *) printf 'started %s\nloaded %s\n' "${line#load }" "${line#load }";;
    "script crash") exit 7;;
    script\ *) printf 'message %s\n' "${line#script }";;
    move\ *) printf 'message moved %s\n' "${line#move }";;
    close) echo closed; exit 0;;
  esac
done
)";
        ::chmod(program.c_str(), 0755);
        // By now the file is closed and executable; both are needed before a service can start it.
        return program;
    }
};

TEST_F(ProcessWebViewTest, CommandsGoToTheProgramAndItsLinesComeBackAsEvents) {
    platform::ProcessWebViewService service(sim.Instance->Loop(), StandIn());
    service.SetHostWindow({100, 50, ""});
    auto view = service.Create(Options());
    Events events(*view);
    const std::string page = "file://" + (dir / "pages/page.html").string();
    view->SetRect({5, 100, 350, 380});
    view->Load(page);
    // The protocol is made of lines, so the line feed and the backslash must travel escaped and be
    // restored on the way back. The script returns the text as it came, and the last comparison
    // expects the original.
    view->RunScript("two\nlines \\ here");
    // Five events are the arguments, the move, the start and end of the load, and the script's
    // message; the ready line is not passed on as an event.
    ASSERT_TRUE(RunUntil([&] { return events.All.size() >= 5; }));
    EXPECT_EQ(events.All[0], "message args --bridge guide --allow-folder " + (dir / "pages").string());
    // The window's corner is added to the rectangle's: 100 + 5 = 105 and 50 + 100 = 150, with the
    // size unchanged.
    EXPECT_EQ(events.All[1], "message moved 105 150 350 380") << "placed in screen pixels over the guide";
    EXPECT_EQ(events.All[2], "started " + page);
    EXPECT_EQ(events.All[3], "loaded " + page);
    EXPECT_EQ(events.All[4], "message two\nlines \\ here");

    service.SetHostWindow({0, 0, ""}); // the guide's window moved
    // SetRect is not called again: the service has to send the view's last rectangle anew, now
    // with nothing added.
    ASSERT_TRUE(RunUntil([&] { return events.Has("message moved 5 100 350 380"); }));

    view->Close();
    ASSERT_TRUE(RunUntil([&] { return events.Has("closed"); }));
    EXPECT_FALSE(view->IsOpen());
    EXPECT_FALSE(events.Has("error")) << "a close asked for is no error";
}

TEST_F(ProcessWebViewTest, AProgramThatEndsOrNeverStartsIsAnErrorAndAClose) {
    platform::ProcessWebViewService service(sim.Instance->Loop(), StandIn());
    auto view = service.Create(Options());
    Events events(*view);
    view->RunScript("crash");
    ASSERT_TRUE(RunUntil([&] { return events.Has("closed"); }));
    EXPECT_TRUE(events.Has("error the web view program ended (exit code 7)"));

    // Create still returns a view when the program does not exist. The failure is told in the next
    // frame, which leaves time to subscribe.
    platform::ProcessWebViewService missing(sim.Instance->Loop(), dir / "no-such-program");
    auto lost = missing.Create(Options());
    Events lostEvents(*lost);
    sim.RunFrames(1);
    ASSERT_EQ(lostEvents.All.size(), 2u);
    EXPECT_NE(lostEvents.All[0].find("no-such-program cannot be started"), std::string::npos)
        << lostEvents.All[0];
    EXPECT_EQ(lostEvents.All[1], "closed");

    auto dropped = service.Create(Options()); // destroyed at once: the program is ended, not left behind
    dropped.reset();
}

// The real guide-webview on WebKitGTK, on a virtual display.
TEST_F(WebViewTest, TheDesktopProgramShowsAPageAndItsBridgeUnderXvfb) {
    const auto program = std::filesystem::path(GUIDE_BIN_DIR) / "guide-webview";
    if (!testing_support::ToolExists("Xvfb") || !std::filesystem::exists(program)) {
        GTEST_SKIP() << "Xvfb or guide-webview is missing (scripts/install-deps.sh installs them)";
    }
    // Xvfb tells the display it took on its standard output, our socket.
    platform::ChildProcess xvfb(
        {"/usr/bin/Xvfb", "-displayfd", "1", "-nolisten", "tcp", "-screen", "0", "800x900x24"});
    std::vector<std::string> lines;
    // Waits at most 1000 times 10 ms, about ten seconds, and stops early if Xvfb exits.
    for (int i = 0; i < 1000 && lines.empty() && xvfb.Running(); ++i) {
        lines = xvfb.ReadLines();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_FALSE(lines.empty()) << "Xvfb did not start";
    ::setenv("DISPLAY", (":" + lines.front()).c_str(), 1);

    // The handler is called guide, the same name the service passes to the program with --bridge.
    std::ofstream(dir / "pages/bridge.html")
        << "<html><body><p>Bridge</p><script>"
           "window.webkit.messageHandlers.guide.postMessage('hello from the page');"
           "</script></body></html>";
    platform::ProcessWebViewService service(sim.Instance->Loop(), program);
    auto view = service.Create(Options());
    Events events(*view);
    const std::string page = "file://" + (dir / "pages/bridge.html").string();
    view->SetRect({5, 100, 350, 380});
    view->SetVisible(true);
    view->Load(page);
    // A minute instead of the usual ten seconds, since a whole web engine has to start first.
    ASSERT_TRUE(RunUntil([&] { return events.Has("loaded " + page); }, 60000))
        << ::testing::PrintToString(events.All);
    EXPECT_TRUE(events.Has("started " + page));
    EXPECT_TRUE(events.Has("message hello from the page"));

    view->RunScript("window.webkit.messageHandlers.guide.postMessage('ua=' + navigator.userAgent)");
    view->RunScript(
        "location.href = 'file:///etc/passwd'"); // the page may not leave the allowed folders either
    ASSERT_TRUE(RunUntil([&] {
        return events.Has("error refused file:///etc/passwd: the file is outside the allowed folders");
    })) << ::testing::PrintToString(events.All);
    // The user agent was asked for before the forbidden address, so its message is expected by the
    // time the refusal is seen. Only its beginning is compared, as the rest depends on the engine.
    EXPECT_TRUE(std::any_of(events.All.begin(), events.All.end(),
                            [](const std::string& e) { return e.starts_with("message ua=Mozilla/5.0"); }));

    view->Close();
    EXPECT_TRUE(RunUntil([&] { return events.Has("closed"); }));
    ::unsetenv("DISPLAY");
    // Ended only after the view was asked to close, because the web view program needs the display
    // while it runs.
    xvfb.End(1);
}

} // namespace
