/*
 * Drives the app through JSON scripts and checks what each kind of step does, what it reports when
 * it is wrong, and when a script ends. The fixture loads one "home" scene whose elements have
 * known places on a 360 by 640 screen, so taps, dumps and screenshots can be checked against
 * worked-out coordinates. A derived fixture adds a scene of buttons for the steps that find
 * elements by their text. Scripts run inside the harness app, apart from the RunHeadless cases,
 * which take a script file and return an exit code.
 */
#include "TestControllers.h"
#include "UiTestAssets.h"

#include "platform/core/AppEvents.h"
#include "platform/core/Failure.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/JsonText.h"
#include "platform/scene/ScriptRunner.h"
#include "platform/ui/Button.h"
#include "platform/ui/PointerListener.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

namespace platform {
namespace {

namespace fs = std::filesystem;

class ScriptRunnerTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterTestControllers();
        // Positions count from the parent's centre unless anchors are given, and y goes up. Pad is
        // therefore centred at 320 - 250 = 70 and covers x 80 to 280. The header fills the top 60
        // units, y 580 to 640, with the Back button centred at 610.
        assets.WriteScene("home", R"({
          "scene": "home",
          "elements": [{"name": "Canvas", "tag": "Canvas", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0],
            "components": [{"type": "Image", "color": "#ffffff"}],
            "children": [
              {"name": "UIHeader", "anchors": {"min": [0, 1], "max": [1, 1]}, "pivot": [0.5, 1], "sizeDelta": [0, 60],
               "components": [{"type": "Image", "color": "#204080"}],
               "children": [{"name": "Bar", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0], "children": [
                 {"name": "Back", "size": [50, 40], "anchors": {"min": [0, 0.5], "max": [0, 0.5]}, "pivot": [0, 0.5],
                  "position": [10, 0],
                  "components": [{"type": "Image", "color": "#ff0000"}, {"type": "Button"}],
                  "children": [{"name": "Label", "components": [{"type": "Text", "text": "Back", "raycastTarget": false}]}]}
               ]}]},
              {"name": "Faded", "size": [100, 50], "position": [0, -100],
               "components": [{"type": "OpacityGroup", "alpha": 0.25, "interactable": false},
                              {"type": "Image", "color": "#00ff00"}]},
              {"name": "Hidden", "active": false},
              {"name": "Pad", "size": [200, 200], "position": [0, -250], "components": [{"type": "Image"}]}
            ]}],
          "controllers": [{"type": "BackCounter", "element": "Canvas", "fields": {"Target": "Canvas/UIHeader/Bar/Back"}}]
        })");
        assets.Harness().LoadScene("home");
    }

    SceneHarness& H() { return assets.Harness(); }
    // Looks the component up again on each call, so it needs a scene whose Canvas carries a
    // BackCounter.
    BackCounter& Counter() { return *H().Get("Canvas").GetComponent<BackCounter>(); }
    // Gives the failure's message, or an empty string when the script ran through. Looking for a
    // fragment in the result thus also fails when no error came.
    std::string ErrorOf(const std::string& script) {
        try {
            H().RunScript(script);
        } catch (const Failure& e) {
            return e.what();
        }
        return "";
    }
    // Only builds the path; no folder is made here.
    fs::path Out(const std::string& name) const { return assets.Dir() / "out" / name; }

    UiTestAssets assets;
};

TEST_F(ScriptRunnerTest, TapByPathClicksTheButton) {
    H().RunScript(R"([{"tap": "Canvas/UIHeader/Bar/Back"}, {"frames": 1}])");
    EXPECT_EQ(Counter().Clicks, 1);
    // The back button sits at x 10..60 below the top edge: a tap there clicks it too.
    H().RunScript(R"([{"tap_at": [35, 610]}])");
    EXPECT_EQ(Counter().Clicks, 2);
    // Same height as the button but far to the right of it, so the count must stay at 2.
    H().RunScript(R"([{"tap_at": [300, 610]}])");
    EXPECT_EQ(Counter().Clicks, 2);
}

TEST_F(ScriptRunnerTest, WaitFramesAndBackAdvanceTheApp) {
    double before = H().GetPlatform().Loop().Time();
    std::uint64_t frames = H().GetPlatform().Loop().FrameCount();
    // At 60 frames a second the wait takes 30 frames, the next step 3, and "back": true one more,
    // which makes 34 frames or 0.5 + 4/60 seconds. "back": false takes no frame and sends nothing.
    H().RunScript(R"([{"wait": 0.5}, {"frames": 3}, {"back": true}, {"back": false}])");
    EXPECT_NEAR(H().GetPlatform().Loop().Time() - before, 0.5 + 4.0 / 60, 1e-6);
    EXPECT_EQ(H().GetPlatform().Loop().FrameCount() - frames, 30u + 3u + 1u);
    EXPECT_EQ(Counter().Backs, 1);
}

TEST_F(ScriptRunnerTest, DragMovesThePointerFromStartToEnd) {
    auto* listener = H().Get("Canvas/Pad").AddComponent<PointerListener>();
    std::vector<Vec2> seen;
    int begins = 0, ends = 0;
    listener->BeginDrag = [&](const PointerEvent&) { ++begins; };
    // Positions from dragging and from the end go into one list, so its last entry is where the
    // pointer was let go.
    listener->Drag = [&](const PointerEvent& e) { seen.push_back(e.Position); };
    listener->EndDrag = [&](const PointerEvent& e) {
        ++ends;
        seen.push_back(e.Position);
    };
    // Both points lie on Pad. The path between them is left open; the drag must begin and end once
    // and finish exactly at the second point.
    H().RunScript(R"([{"drag": [[150, 70], [230, 90], 0.25]}])");
    EXPECT_EQ(begins, 1);
    EXPECT_EQ(ends, 1);
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), (Vec2{230, 90}));
}

TEST_F(ScriptRunnerTest, BadStepsAreErrorsThatNameTheStep) {
    struct Case {
        const char* Script;
        const char* Fragment;
    };
    for (const Case& c : {
             Case{R"([{"wait": 0.1}, {"tapp": "Canvas"}])", "script: step 2 (tapp): unknown step \"tapp\""},
             Case{R"([{"tap": "Canvas/UIHeader/Bar/Forward"}])",
                  "step 1 (tap): no element at path \"Canvas/UIHeader/Bar/Forward\""},
             Case{R"([{"tap": "Canvas/Hidden"}])", "step 1 (tap): element \"Canvas/Hidden\" is not active"},
             Case{R"([{"tap": 3}])", "step 1 (tap): the element path must be a non-empty string"},
             Case{R"([{"wait": -1}])", "step 1 (wait): seconds must be a number from 0 to 3600"},
             Case{R"([{"wait": "1"}])", "step 1 (wait)"},
             Case{R"([{"frames": 1.5}])", "step 1 (frames): frames must be a whole number"},
             Case{R"([{"tap_at": [1]}])", "step 1 (tap_at): the point must be [x, y]"},
             Case{R"([{"drag": [[0, 0], [1, 1]]}])",
                  "step 1 (drag): a drag is [[x0, y0], [x1, y1], seconds]"},
             Case{R"([{"back": 1}])", "step 1 (back)"},
             Case{R"([{"wait": 1, "frames": 2}])", "step 1: a step is an object with exactly one action"},
             Case{R"([{}])", "step 1: a step is an object with exactly one action"},
             Case{R"([3])", "step 1: a step is an object"},
             Case{R"({"wait": 1})", "script: a script is a JSON array of steps"},
             Case{"[{\"wait\": 1},\n {\"frames\": }]", "script: malformed JSON at line 2"},
             Case{R"([{"scene": "nowhere"}])", "step 1 (scene): scene \"nowhere\" did not load"},
         }) {
        std::string error = ErrorOf(c.Script);
        EXPECT_NE(error.find(c.Fragment), std::string::npos) << c.Script << " gave: " << error;
    }
}

TEST_F(ScriptRunnerTest, DumpMatchesTheElementState) {
    fs::path dumpPath = Out("tree.json");
    // The path is pasted into the JSON as it is, so it must not contain quotes or backslashes.
    H().RunScript(R"([{"dump": ")" + dumpPath.string() + R"("}])");
    nlohmann::json tree = ReadJsonFile(dumpPath, "tree.json");
    EXPECT_EQ(tree["scene"], "home");
    ASSERT_EQ(tree["children"].size(), 1u);
    const nlohmann::json& canvas = tree["children"][0];
    EXPECT_EQ(canvas["name"], "Canvas");
    EXPECT_EQ(canvas["path"], "Canvas");
    EXPECT_EQ(canvas["tag"], "Canvas");
    EXPECT_EQ(canvas["rect"], nlohmann::json({0, 0, 360, 640}));
    EXPECT_EQ(canvas["color"], "#ffffffff");
    EXPECT_TRUE(canvas["text"].is_null());

    // Every element of the dump agrees with what the harness reads.
    std::function<void(const nlohmann::json&)> check = [&](const nlohmann::json& node) {
        ElementState state = H().State(node["path"].get<std::string>());
        // Adds the path to any failure below, and the recursion stacks the parents' paths, so a
        // mismatch deep in the tree can be located.
        SCOPED_TRACE(node["path"].get<std::string>());
        EXPECT_EQ(node["name"], state.Name);
        EXPECT_EQ(node["active"], state.Active);
        EXPECT_EQ(node["activeInHierarchy"], state.ActiveInHierarchy);
        EXPECT_FLOAT_EQ(node["alpha"].get<float>(), state.Alpha);
        EXPECT_EQ(node["interactable"], state.Interactable);
        EXPECT_EQ(node["rect"], nlohmann::json({state.WorldRect.X, state.WorldRect.Y, state.WorldRect.Width,
                                                state.WorldRect.Height}));
        // A null in the dump stands for an element without text, which the state expresses as an
        // empty optional.
        EXPECT_EQ(node["text"].is_null(), !state.Text.has_value());
        for (const auto& child : node["children"]) {
            // The lambda reaches itself through the std::function it captures by reference; a
            // plain auto variable could not be used inside its own initialiser.
            check(child);
        }
    };
    check(canvas);

    // Searches the canvas's direct children and returns a copy, or a null value when the name is
    // absent.
    auto find = [&](const std::string& name) {
        for (const auto& child : canvas["children"]) {
            if (child["name"] == name) {
                return child;
            }
        }
        return nlohmann::json();
    };
    nlohmann::json back = find("UIHeader")["children"][0]["children"][0];
    EXPECT_EQ(back["path"], "Canvas/UIHeader/Bar/Back");
    // The button is 40 high and centred at 610, so its lower edge is at 590; its left edge is 10
    // from the canvas's.
    EXPECT_EQ(back["rect"], nlohmann::json({10, 590, 50, 40}));
    EXPECT_EQ(back["interactable"], true);
    EXPECT_EQ(back["color"], "#ff0000ff");
    EXPECT_EQ(back["children"][0]["text"], "Back");
    EXPECT_EQ(back["components"], nlohmann::json({"Image", "Button"}));
    nlohmann::json faded = find("Faded");
    EXPECT_FLOAT_EQ(faded["alpha"].get<float>(), 0.25f);
    EXPECT_EQ(faded["interactable"], false);
    nlohmann::json hidden = find("Hidden");
    EXPECT_EQ(hidden["active"], false);
    // Hidden has no opacity group of its own. Being inactive is enough to make its alpha read 0.
    EXPECT_EQ(hidden["alpha"], 0);
}

TEST_F(ScriptRunnerTest, ScreenshotWritesTheCurrentFrame) {
    fs::path png = Out("shots/home.png");
    // Writes to a subfolder of the output folder, with the path pasted in as for the dump.
    H().RunScript(R"([{"screenshot": ")" + png.string() + R"("}])");
    auto picture = PictureDecoder::DecodeFile(png);
    ASSERT_EQ(picture->Width(), 360);
    ASSERT_EQ(picture->Height(), 640);
    // Pixels are y down: the header band is at the top, the back button inside it.
    EXPECT_EQ(picture->At(200, 10), (Rgba8{0x20, 0x40, 0x80, 255}));
    // Counted from the top, the button covers y 10 to 50 and x 10 to 60, so this pixel is just
    // inside its left edge.
    EXPECT_EQ(picture->At(12, 30), (Rgba8{255, 0, 0, 255}));
    EXPECT_EQ(picture->At(180, 320), (Rgba8{255, 255, 255, 255}));
    // The faded box: a quarter of green over white.
    Rgba8 faded = picture->At(180, 420);
    // Red is 0 from the box and three quarters of the white behind it: 0.75 * 255 = 191.25. Green
    // is full in both, so it stays at 255.
    EXPECT_NEAR(faded.R, 191, 2);
    EXPECT_EQ(faded.G, 255);

    // A change shows in the next shot.
    H().Get("Canvas/UIHeader").SetActive(false);
    // Overwrites the first picture. With the header hidden, the white canvas shows where the blue
    // band was.
    H().RunScript(R"([{"screenshot": ")" + png.string() + R"("}])");
    EXPECT_EQ(PictureDecoder::DecodeFile(png)->At(200, 10), (Rgba8{255, 255, 255, 255}));
}

TEST_F(ScriptRunnerTest, RunHeadlessLoadsTheSceneAndRunsTheScriptFile) {
    fs::path script = assets.Dir() / "script.json";
    fs::path dump = Out("run.json");
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the run reads it.
    std::ofstream(script) << R"([{"tap": "Canvas/UIHeader/Bar/Back"}, {"dump": ")" << dump.string()
                          << R"("}])";
    HeadlessRun run;
    run.Scene = "home";
    run.Script = script;
    run.Options.FontsDir = fs::path(GUIDE_SOURCE_DIR) / "assets" / "fonts";
    // Success is 0. The failures below give 1 and, as the log shows, are written there instead of
    // being thrown to the caller.
    EXPECT_EQ(RunHeadless(run), 0);
    EXPECT_TRUE(fs::exists(dump));

    // Replaces the script but keeps the rest of the run, so the unknown path is the one thing that
    // can fail.
    std::ofstream(script, std::ios::trunc) << R"([{"tap": "Canvas/Nothing"}])";
    EXPECT_EQ(RunHeadless(run), 1);
    EXPECT_TRUE(H().Log().Contains(LogLevel::Error, "Headless run failed: "));
    EXPECT_TRUE(H().Log().Contains(LogLevel::Error, "step 1 (tap): no element at path \"Canvas/Nothing\""));

    run.Script = assets.Dir() / "absent.json";
    EXPECT_EQ(RunHeadless(run), 1);
    // Without a script, the missing scene is the only cause left for the last failure.
    run.Script.clear();
    run.Scene = "absent";
    EXPECT_EQ(RunHeadless(run), 1);
}

// Buttons found by what they say, as a visitor reads the screen.
class ScriptTextTest : public ScriptRunnerTest {
protected:
    void SetUp() override {
        // The base fixture registers the controllers and loads "home" first; the scene below then
        // takes its place.
        ScriptRunnerTest::SetUp();
        // Builds the JSON of one labelled button. The extra text goes right after the button's
        // type, so it must start with a comma or be empty.
        auto button = [](const char* name, int y, const char* text, const char* extra) {
            return std::string(R"({"name": ")") + name + R"(", "size": [200, 40], "position": [0, )" +
                   std::to_string(y) + R"(], "components": [{"type": "Image"}, {"type": "Button")" + extra +
                   R"(}], "children": [{"name": "Label", "components": [{"type": "Text", "text": ")" + text +
                   R"(", "raycastTarget": false}]}]})";
        };
        // Each button after the first two is kept from being tapped in a different way: Closed is
        // not interactable, Faint sits in a group with alpha 0, Away lies far above the 640 high
        // screen, and Soon has an inactive parent.
        assets.WriteScene("texts",
                          std::string(R"({"scene": "texts", "elements": [{"name": "Canvas", "tag": "Canvas",
          "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0], "children": [)") +
                              button("Lower", -200, "Let's start!", "") + "," +
                              button("Upper", 0, "<b>Let's</b> start!", "") + "," +
                              button("Closed", 100, "Closed", R"(, "interactable": false)") + "," +
                              R"({"name": "Ghost", "components": [{"type": "OpacityGroup", "alpha": 0}],
                                          "children": [)" +
                              button("Faint", 150, "Faint", "") + "]}," + button("Away", 2000, "Away", "") +
                              "," + R"({"name": "Later", "active": false, "children": [)" +
                              button("Soon", 250, "Soon", "") + "]}" + "]}]}");
        H().LoadScene("texts");
        for (const char* name : {"Lower", "Upper", "Closed"}) {
            subscriptions.push_back(
                H().Get(std::string("Canvas/") + name).GetComponent<Button>()->AddClickHandler([this, name] {
                    clicks.push_back(name);
                }));
        }
    }

    std::vector<std::string> clicks;
    // Kept as a member so the subscriptions last through the test body. Members of the derived
    // fixture are destroyed before those of the base, so they go before the assets.
    std::vector<CallbackSubscription> subscriptions;
};

TEST_F(ScriptTextTest, TapTextTapsTheTopmostShownInteractableMatch) {
    // Both buttons read "Let's start!" once the markup is stripped; the later one is drawn on top.
    H().RunScript(R"([{"tap_text": "Let's start!"}])");
    EXPECT_EQ(clicks, std::vector<std::string>{"Upper"});
    // The first four are kept out by their state. The last two show how texts are compared: markup
    // in the wanted text does not match, since it is stripped from the label, and a part of a
    // label is not enough.
    for (const char* text : {"Closed", "Faint", "Away", "Soon", "<b>Let's</b> start!", "Let's"}) {
        std::string error = ErrorOf(std::string(R"([{"tap_text": ")") + text + R"("}])");
        EXPECT_NE(
            error.find(std::string("step 1 (tap_text): no shown, interactable element has the text \"") +
                       text + "\""),
            std::string::npos)
            << error;
    }
    // The count is still one, so none of the refused taps clicked a button on the way.
    EXPECT_EQ(clicks.size(), 1u);
}

TEST_F(ScriptTextTest, WaitForTextWaitsUntilShownOrFailsOnTimeout) {
    int frames = 0;
    // Counts the frames that run and shows the hidden button in the 30th, which gives the wait
    // below something to wait for.
    auto reveal = H().GetPlatform().Loop().Subscribe(FramePhase::Update, [&] {
        if (++frames == 30) {
            H().Get("Canvas/Later").SetActive(true);
        }
    });
    double start = H().GetPlatform().Loop().Time();
    // A disabled button is shown all the same.
    H().RunScript(R"([{"wait_for_text": "Closed", "timeout": 0}])");
    EXPECT_EQ(frames, 0);
    H().RunScript(R"([{"wait_for_text": "Soon", "timeout": 2}, {"tap_text": "Soon"}])");
    // The button appears in frame 30, and the end of the wait and the tap together take two more:
    // 32 frames, or 32/60 seconds.
    EXPECT_EQ(frames, 30 + 2);
    EXPECT_NEAR(H().GetPlatform().Loop().Time() - start, 32.0 / 60, 1e-6);

    start = H().GetPlatform().Loop().Time();
    EXPECT_NE(ErrorOf(R"([{"wait_for_text": "Never", "timeout": 0.5}])")
                  .find("step 1 (wait_for_text): the text \"Never\" was not shown within 0.5 s"),
              std::string::npos);
    // The failed wait uses up its whole timeout, give or take one frame.
    EXPECT_NEAR(H().GetPlatform().Loop().Time() - start, 0.5, 1.0 / 60);
    EXPECT_NE(ErrorOf(R"([{"wait_for_text": "Soon", "timeout": -1}])").find("the timeout must be a number"),
              std::string::npos);
    // The option is refused on another step instead of being ignored.
    EXPECT_NE(
        ErrorOf(R"([{"tap_text": "Soon", "timeout": 1}])").find("\"timeout\" goes only with wait_for_text"),
        std::string::npos);
}

TEST_F(ScriptRunnerTest, AppEventStepsReachSubscribersAndQuitEndsTheScript) {
    std::vector<AppEvent> heard;
    auto sub = H().GetPlatform().Events().Subscribe([&](AppEvent e) { heard.push_back(e); });
    double start = H().GetPlatform().Loop().Time();
    // After the quit come a ten second wait and an unknown step. Neither takes effect or raises an
    // error, so steps are checked as they are reached and not beforehand.
    H().RunScript(R"([{"app_event": "pause"}, {"app_event": "resume"}, {"app_event": "focus_lost"},
                      {"app_event": "focus_gained"}, {"app_event": "quit"}, {"wait": 10}, {"tapp": 1}])");
    EXPECT_EQ(heard, (std::vector<AppEvent>{AppEvent::Pause, AppEvent::Resume, AppEvent::FocusLost,
                                            AppEvent::FocusGained, AppEvent::Quit}));
    EXPECT_TRUE(H().GetPlatform().QuitRequested());
    EXPECT_LT(H().GetPlatform().Loop().Time() - start, 0.1) << "nothing runs after the quit";
    // A new script after the quit still has its steps checked.
    EXPECT_NE(ErrorOf(R"([{"app_event": "sleep"}])").find("step 1 (app_event): unknown event \"sleep\""),
              std::string::npos);
}

TEST_F(ScriptRunnerTest, AQuitAskedByTheAppRaisesTheNotificationAndEndsTheScript) {
    int quits = 0, frames = 0;
    // The comparison adds 1 for a quit and 0 for other events.
    auto sub = H().GetPlatform().Events().Subscribe([&](AppEvent e) { quits += e == AppEvent::Quit; });
    auto exit = H().GetPlatform().Loop().Subscribe(FramePhase::Update, [&] {
        if (++frames == 3) {
            H().GetPlatform().RequestQuit();
        }
    });
    H().RunScript(R"([{"frames": 5}, {"frames": 100}])");
    EXPECT_EQ(quits, 1);
    // The quit is asked for in the third frame, yet the running step finishes its five. The script
    // stops before the next step, so the hundred frames do not run.
    EXPECT_EQ(frames, 5);
}

TEST_F(ScriptRunnerTest, LinesAreAnsweredOneByOne) {
    std::istringstream input(R"({"tap": "Canvas/UIHeader/Bar/Back"}

{"tap_text": "Nowhere"}
{"wait": 
{"dump": true}
{"app_event": "quit"}
{"frames": 1}
)");
    std::ostringstream output;
    ScriptRunner(H().App(), output).RunLines(input, "stdin");
    std::vector<nlohmann::json> answers;
    std::istringstream lines(output.str());
    for (std::string line; std::getline(lines, line);) {
        // Each answer takes up one line, the whole tree of the dump included, so splitting at line
        // ends gives complete JSON values.
        answers.push_back(nlohmann::json::parse(line));
    }
    // Seven lines went in: the blank one has no answer, and the last is not run because the quit
    // before it ends the reading.
    ASSERT_EQ(answers.size(), 5u) << output.str();
    EXPECT_EQ(answers[0], nlohmann::json({{"ok", true}}));
    EXPECT_EQ(Counter().Clicks, 1);
    EXPECT_EQ(answers[1]["ok"], false);
    EXPECT_EQ(answers[1]["error"],
              "stdin: line 3 (tap_text): no shown, interactable element has the text \"Nowhere\"");
    EXPECT_EQ(answers[2]["ok"], false);
    EXPECT_NE(answers[2]["error"].get<std::string>().find("stdin: line 4: malformed JSON"),
              std::string::npos);
    // "dump": true puts the tree into the answer itself, where a path would name a file to write.
    EXPECT_EQ(answers[3]["scene"], "home");
    EXPECT_EQ(answers[3]["children"][0]["name"], "Canvas");
    // The answer to the quit carries an extra mark, so the other side can tell that no more will
    // follow.
    EXPECT_EQ(answers[4], nlohmann::json({{"ok", true}, {"quit", true}}));
}

} // namespace
} // namespace platform
