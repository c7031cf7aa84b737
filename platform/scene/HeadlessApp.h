#pragma once

#include "platform/core/AppEvents.h"
#include "platform/core/Color.h"
#include "platform/ui/Vec2.h"

#include <nlohmann/json.hpp>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

class Canvas;
class Element;
class SceneManager;
class SimInput;
class SoftwareRenderer;
class TextEngine;

struct HeadlessOptions {
    int PixelWidth = 360; // the canvas is 360 units wide, so this sets the pixel scale
    int PixelHeight = 640;
    double FrameSeconds = 1.0 / 60;
    std::filesystem::path FontsDir; // the platform's AssetsDir/fonts when empty
    Color ClearColor = Color::White();
};

// The UI of the current platform without a window: a canvas drawn by the software renderer,
// simulated input, and the scene manager. Frames advance frame time (and a simulated real
// clock) by FrameSeconds. Used by headless runs, scripts and scene tests. Main thread only.
class HeadlessApp {
public:
    explicit HeadlessApp(HeadlessOptions options = {});
    ~HeadlessApp();
    HeadlessApp(const HeadlessApp&) = delete;
    HeadlessApp& operator=(const HeadlessApp&) = delete;

    Canvas& GetCanvas() const { return *canvas_; }
    SoftwareRenderer& Renderer() const { return *renderer_; }
    SimInput& Input() const { return *input_; }
    SceneManager& Scenes() const { return *scenes_; }
    const HeadlessOptions& Options() const { return options_; }

    void RunFrames(int count);
    void RunSeconds(double seconds);

    // Loads a scene and runs frames until the load is done. Throws platform::Failure when the
    // scene does not load.
    void LoadScene(const std::string& name);

    // An element by path from the scene root ("Canvas/UIHeader/Bar/Back"; "DontDestroyOnLoad/..."
    // for persistent ones). Find returns null when missing; Get throws platform::Failure.
    Element* Find(std::string_view path) const;
    Element& Get(std::string_view path) const;

    // Input, each followed by the frames it needs to take effect. Tap presses and releases at the
    // centre of the element's rectangle (it must be active; covered elements get a warning).
    void Tap(std::string_view path);
    void TapAt(Vec2 point);
    void Drag(Vec2 from, Vec2 to, double seconds);
    // A drag in parts, for paths with corners: press, moves of the held pointer, release.
    void Press(Vec2 point);
    void MoveTo(Vec2 point, double seconds);
    void Release();
    void Back();

    // The topmost element that is shown (active, drawn with some opacity, on the canvas) and whose
    // text, markup stripped, is the given one; with Interactable, also enabled for input (its
    // opacity groups and the button it sits in). Null when there is none.
    enum class TextMatch { Shown, Interactable };
    Element* FindText(std::string_view text, TextMatch match) const;
    // Taps the topmost shown, interactable element with the text; throws platform::Failure naming
    // the text when there is none.
    void TapText(std::string_view text);
    // Runs frames until an element with the text is shown; throws platform::Failure on timeout
    // (seconds of frame time) or when the application quits first. The frames keep pace with real
    // time, so that answers of real servers can arrive while it waits.
    void WaitForText(std::string_view text, double timeoutSeconds);

    // Raises a lifecycle notification as the window would, then runs a frame. Quit also asks the
    // run to end.
    void RaiseAppEvent(AppEvent event);
    // When the application has asked to quit: raises the quit notification (once) and returns true.
    bool EndIfQuitRequested();

    // Renders the current state (layout brought up to date) and writes it as a PNG file; parent
    // folders are made. Throws platform::Failure when it cannot be written.
    void Screenshot(const std::filesystem::path& path);
    // The scene tree (and the persistent elements, under "persistent") as JSON.
    nlohmann::json Dump() const;
    void WriteDump(const std::filesystem::path& path) const;

    // Runs a script of steps (see ScriptRunner). Throws platform::Failure naming the script and
    // the step. "-" reads the steps line by line from standard input and answers each on standard
    // output (ScriptRunner::RunLines).
    void RunScript(const std::filesystem::path& script);

private:
    void TapElement(Element& element, const std::string& label);

    HeadlessOptions options_;
    std::unique_ptr<TextEngine> texts_;
    std::unique_ptr<SoftwareRenderer> renderer_;
    std::unique_ptr<Canvas> canvas_;
    std::unique_ptr<SimInput> input_;
    std::unique_ptr<SceneManager> scenes_;
};

struct HeadlessRun {
    std::string Scene;            // loaded first when not empty
    std::filesystem::path Script; // run afterwards when not empty
    HeadlessOptions Options;
};

// The headless program: on the current platform, loads the scene and runs the script. Failures
// are logged; returns 0 on success and 1 on failure (a process exit code).
int RunHeadless(const HeadlessRun& run);

} // namespace platform
