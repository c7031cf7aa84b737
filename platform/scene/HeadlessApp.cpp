/*
 * Runs scenes with simulated input and a software renderer, for scripts, screenshots and tree
 * dumps. The constructor wires a canvas to the renderer, the input and the scene manager. In this
 * class time moves on only through RunFrames, which steps the loop of the current Platform;
 * loading, tapping, dragging and waiting all come down to it. Text and path lookups find an
 * element, its centre becomes a point, and the tap goes through the canvas's input like a
 * pointer's would. Operations that cannot be carried out throw Failure, which RunHeadless turns
 * into an exit code.
 */
#include "platform/scene/HeadlessApp.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/gfx/RichText.h"
#include "platform/gfx/SoftwareRenderer.h"
#include "platform/gfx/TextEngine.h"
#include "platform/scene/ElementState.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/ScriptRunner.h"
#include "platform/sim/SimClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/SimInput.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

namespace platform {

namespace fs = std::filesystem;

namespace {
// The error code is dropped on purpose of the caller: WriteDump notices a folder that could not be
// made when its stream fails.
void MakeParentFolders(const fs::path& path) {
    if (path.has_parent_path()) {
        std::error_code ec;
        fs::create_directories(path.parent_path(), ec);
    }
}

// Rich text is compared without its tags, so a partly coloured label is found by its visible
// letters.
std::string ShownText(const Text& text) {
    return text.Style().Markup == TextMarkup::Rich ? RichText::StripTags(text.GetText()) : text.GetText();
}

// Whether input reaches the element: its opacity groups let it through and the button it sits in,
// if any, is enabled.
bool TakesInput(const Element& element) {
    if (!OpacityGroup::EffectiveInteractable(element)) {
        return false;
    }
    // The nearest button going up decides, starting with the element itself, so a label inside a
    // button follows that button. Without a button on the way up, the opacity groups alone decide.
    for (const Element* e = &element; e != nullptr; e = e->Parent()) {
        if (auto* button = e->GetComponent<Button>()) {
            return button->IsInteractable();
        }
    }
    return true;
}

// Depth first, in drawing order, so the last match is the topmost.
void CollectText(Element& element, std::string_view text, const Rect& screen, bool needInput,
                 Element*& found) {
    if (!element.ActiveSelf()) {
        return;
    }
    // The whole text must match, not a part of it. A label that is disabled, practically
    // transparent or entirely off the screen is passed over, but its children are still searched.
    if (auto* label = element.GetComponent<Text>(); label && label->Enabled() && ShownText(*label) == text &&
                                                    OpacityGroup::EffectiveAlpha(element) > 0.001f &&
                                                    element.WorldRect().Overlaps(screen) &&
                                                    (!needInput || TakesInput(element))) {
        found = &element;
    }
    for (size_t i = 0; i < element.ChildCount(); ++i) {
        CollectText(*element.Child(i), text, screen, needInput, found);
    }
}

// Whether one of the two is the other or holds it.
bool Related(const Element& a, const Element& b) {
    // TapElement needs both directions: the topmost hit may be a picture inside the button that
    // was asked for, or the button around the label that was asked for.
    return &a == &b || a.IsDescendantOf(b) || b.IsDescendantOf(a);
}
} // namespace

HeadlessApp::HeadlessApp(HeadlessOptions options) : options_(std::move(options)) {
    // The frame length is a divisor in RunSeconds and MoveTo, so zero must not get past this
    // point.
    if (options_.PixelWidth <= 0 || options_.PixelHeight <= 0 || options_.FrameSeconds <= 0) {
        throw Failure("HeadlessApp: the output size and the frame length must be above 0");
    }
    if (!options_.FontsDir.empty()) {
        texts_ = std::make_unique<TextEngine>(options_.FontsDir);
    }
    renderer_ = std::make_unique<SoftwareRenderer>(options_.PixelWidth, options_.PixelHeight);
    Canvas::Options canvasOptions;
    // The width alone sets the scale: an output half as wide as the reference gives 0.5, whatever
    // its height.
    canvasOptions.Scale = float(options_.PixelWidth) / canvasOptions.ReferenceWidth;
    canvasOptions.ClearColor = options_.ClearColor;
    canvas_ = std::make_unique<Canvas>(canvasOptions);
    if (texts_) {
        canvas_->SetTextEngine(texts_.get());
    }
    canvas_->SetRenderer(renderer_.get(), PresentMode::WhenChanged);
    input_ = std::make_unique<SimInput>(canvas_->GetInput());
    scenes_ = std::make_unique<SceneManager>(*canvas_);
}

HeadlessApp::~HeadlessApp() {
    // The scene's components go while the canvas, its text engine and its renderer still exist.
    scenes_.reset();
    // The rest goes in reverse order of creation: the input was built on the canvas's input, and
    // the canvas was given plain pointers to the renderer and the text engine.
    input_.reset();
    canvas_.reset();
    renderer_.reset();
    texts_.reset();
}

void HeadlessApp::RunFrames(int count) {
    Platform& platform = Platform::Current();
    auto* simClock = dynamic_cast<SimRealClock*>(&platform.Clock());
    for (int i = 0; i < count; ++i) {
        // A simulated clock is moved by the same step as the loop, before the frame, so code that
        // reads either sees time pass alike. Any other clock is left to run by itself.
        if (simClock) {
            simClock->Advance(options_.FrameSeconds);
        }
        platform.Loop().RunFrame(options_.FrameSeconds);
    }
}

void HeadlessApp::RunSeconds(double seconds) {
    if (seconds > 0) {
        // Rounds up to whole frames. The small subtraction absorbs floating-point noise: a
        // quotient of 3.0000000001 gives 3 frames rather than 4, while 2.5 still gives 3.
        RunFrames(static_cast<int>(std::ceil(seconds / options_.FrameSeconds - 1e-9)));
    }
}

void HeadlessApp::LoadScene(const std::string& name) {
    auto load = scenes_->LoadScene(name);
    // A load completes in the next frame; a few more allow for a load requested inside a frame.
    for (int i = 0; i < 10 && !load->Done(); ++i) {
        RunFrames(1);
    }
    // Covers two outcomes: the load ended with an error of its own, or it was still not done after
    // the ten frames.
    if (!load->Succeeded()) {
        throw Failure("scene \"" + name +
                      "\" did not load: " + (load->Done() ? load->Error() : "still loading"));
    }
}

Element* HeadlessApp::Find(std::string_view path) const {
    return scenes_->Find(path);
}

Element& HeadlessApp::Get(std::string_view path) const {
    Element* element = Find(path);
    if (element == nullptr) {
        throw Failure("no element at path \"" + std::string(path) + "\" in scene \"" +
                      scenes_->ActiveScene() + "\"");
    }
    return *element;
}

void HeadlessApp::Tap(std::string_view path) {
    TapElement(Get(path), "\"" + std::string(path) + "\"");
}

void HeadlessApp::TapElement(Element& element, const std::string& label) {
    if (!element.ActiveInHierarchy()) {
        throw Failure("element " + label + " is not active, so it cannot be tapped");
    }
    // Layout is brought up to date first, since the centre and the hit test below depend on
    // current rectangles.
    canvas_->UpdateLayout();
    Vec2 point = element.WorldRect().Center();
    Element* top = canvas_->HitTestTop(point);
    // A covered element only causes a warning. The tap still goes to the point, where the covering
    // element may take it.
    if (top != nullptr && !Related(*top, element)) {
        Log::Warning("Tap on " + label + ": the point is covered by \"" + top->Path() + "\"");
    }
    TapAt(point);
}

void HeadlessApp::TapAt(Vec2 point) {
    input_->Tap(point);
    // The press and the release are read in two frames.
    RunFrames(2);
}

void HeadlessApp::Drag(Vec2 from, Vec2 to, double seconds) {
    Press(from);
    MoveTo(to, seconds);
    Release();
}

void HeadlessApp::Press(Vec2 point) {
    input_->PressAt(point);
    RunFrames(1);
}

void HeadlessApp::MoveTo(Vec2 point, double seconds) {
    // The start is read once and each position is computed from it, so the pointer moves in a
    // straight line with even steps. With frames of 0.25 s, a move of 1 s takes 4 steps at t =
    // 0.25, 0.5, 0.75 and 1. A duration of 0 still makes one step, straight to the target.
    const Vec2 from = input_->Position();
    int steps = std::max(1, static_cast<int>(std::ceil(seconds / options_.FrameSeconds - 1e-9)));
    for (int i = 1; i <= steps; ++i) {
        float t = float(i) / float(steps);
        input_->MoveTo(from + (point - from) * t);
        RunFrames(1);
    }
}

void HeadlessApp::Release() {
    input_->Release();
    RunFrames(1);
}

void HeadlessApp::Back() {
    input_->Back();
    RunFrames(1);
}

Element* HeadlessApp::FindText(std::string_view text, TextMatch match) const {
    canvas_->UpdateLayout();
    Element* found = nullptr;
    Element& root = canvas_->Root();
    // The root's rectangle serves as the screen, so text that has slid out of it is not found.
    CollectText(root, text, root.WorldRect(), match == TextMatch::Interactable, found);
    return found;
}

void HeadlessApp::TapText(std::string_view text) {
    // Text that is shown but takes no input does not count, so an enabled match is chosen even
    // when a disabled one is drawn over it.
    Element* element = FindText(text, TextMatch::Interactable);
    if (element == nullptr) {
        throw Failure("no shown, interactable element has the text \"" + std::string(text) + "\"");
    }
    TapElement(*element, "with the text \"" + std::string(text) + "\"");
}

void HeadlessApp::WaitForText(std::string_view text, double timeoutSeconds) {
    // The timeout is counted in loop time, while the wall clock is kept only to hold the frames
    // back.
    const double start = Platform::Current().Loop().Time();
    const auto realStart = std::chrono::steady_clock::now();
    while (FindText(text, TextMatch::Shown) == nullptr) {
        if (Platform::Current().QuitRequested()) {
            throw Failure("the application quit while waiting for the text \"" + std::string(text) + "\"");
        }
        const double waited = Platform::Current().Loop().Time() - start;
        // The tolerance keeps the sum of many frame lengths, which can end a hair below the
        // timeout, from costing an extra frame. The text is looked for before this test, so text
        // already shown succeeds even with a timeout of 0.
        if (waited >= timeoutSeconds - 1e-9) {
            std::ostringstream seconds;
            seconds << timeoutSeconds;
            throw Failure("the text \"" + std::string(text) + "\" was not shown within " + seconds.str() +
                          " s");
        }
        // Frames never run ahead of the clock on the wall here: what the text waits for may be an
        // answer from a real server.
        const auto due = realStart + std::chrono::duration<double>(waited);
        // If 2 s of loop time have passed in 0.5 s of real time, this sleeps for 1.5 s. When the
        // frames are already behind the wall clock it returns at once.
        std::this_thread::sleep_until(due);
        RunFrames(1);
    }
}

void HeadlessApp::RaiseAppEvent(AppEvent event) {
    Platform& platform = Platform::Current();
    platform.Events().Raise(event);
    // After a quit no further frame is run; other events get one frame in which their effects can
    // show.
    if (event == AppEvent::Quit) {
        platform.RequestQuit();
        return;
    }
    RunFrames(1);
}

bool HeadlessApp::EndIfQuitRequested() {
    Platform& platform = Platform::Current();
    if (!platform.QuitRequested()) {
        return false;
    }
    // The request alone does not raise the event, so listeners hear of the quit here. A caller
    // should stop at the first true, as another call would raise the event again.
    platform.Events().Raise(AppEvent::Quit);
    return true;
}

void HeadlessApp::Screenshot(const fs::path& path) {
    // The three steps build on each other: rectangles, then the draw list made from them, then the
    // pixels. No frame is run, so taking a picture does not move time on.
    canvas_->UpdateLayout();
    canvas_->BuildDrawList();
    canvas_->Render(*renderer_);
    MakeParentFolders(path);
    renderer_->SavePng(path);
}

nlohmann::json HeadlessApp::Dump() const {
    canvas_->UpdateLayout();
    // The scene root is its own path root, so its path is empty and those below it start with a
    // child's name. Its own name is then replaced by that of the scene.
    Element& sceneRoot = scenes_->SceneRoot();
    nlohmann::json tree = DumpElementTree(sceneRoot, sceneRoot);
    tree["name"] = scenes_->ActiveScene();
    tree["scene"] = scenes_->ActiveScene();
    Element& persistent = scenes_->PersistentRoot();
    nlohmann::json kept = nlohmann::json::array();
    for (size_t i = 0; i < persistent.ChildCount(); ++i) {
        nlohmann::json child = DumpElementTree(*persistent.Child(i), persistent);
        // Paths that Find and the script's taps accept.
        std::function<void(nlohmann::json&)> prefix = [&](nlohmann::json& node) {
            // The dump was made relative to the persistent root, so the root's name is put in
            // front at every level: "Hud/Close" becomes that name followed by "/Hud/Close".
            node["path"] =
                std::string(SceneManager::PersistentRootName) + "/" + node["path"].get<std::string>();
            for (auto& c : node["children"]) {
                prefix(c);
            }
        };
        prefix(child);
        kept.push_back(std::move(child));
    }
    tree["persistent"] = std::move(kept);
    return tree;
}

void HeadlessApp::WriteDump(const fs::path& path) const {
    MakeParentFolders(path);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << Dump().dump(2) << "\n";
    // Closing flushes what is still buffered, so the check that follows catches a late write error
    // as well as a file that did not open.
    out.close();
    if (!out) {
        throw Failure("cannot write the tree dump to \"" + path.string() + "\"");
    }
}

void HeadlessApp::RunScript(const fs::path& script) {
    if (script == "-") {
        ScriptRunner(*this).RunLines(std::cin, "stdin");
    } else {
        ScriptRunner(*this).RunFile(script);
    }
}

// Scene and script are both optional, and the script runs after the scene has loaded. The app
// lives inside the try block, so on a failure it is already torn down when the error is logged;
// the result is then 1 and the quit event at the end is not raised.
int RunHeadless(const HeadlessRun& run) {
    try {
        HeadlessApp app(run.Options);
        if (!run.Scene.empty()) {
            app.LoadScene(run.Scene);
            Log::Info("Headless: scene \"" + run.Scene + "\" loaded");
        }
        if (!run.Script.empty()) {
            app.RunScript(run.Script);
            Log::Info("Headless: script \"" + run.Script.string() + "\" done");
        }
        // The run ends as an application does: the scene hears the quit.
        Platform::Current().Events().Raise(AppEvent::Quit);
        return 0;
    } catch (const std::exception& e) {
        Log::Error(FailureText("Headless run failed: ", e));
        return 1;
    }
}

} // namespace platform
