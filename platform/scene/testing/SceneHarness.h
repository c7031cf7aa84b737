#pragma once

#include "platform/core/Log.h"
#include "platform/media/Media.h"
#include "platform/scene/ElementState.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/SceneManager.h"
#include "platform/sim/SimPlatform.h"
#include "platform/ui/Canvas.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

struct SceneHarnessOptions {
    SimOptions Sim;           // temporary data folder; assets from GUIDE_ASSETS_DIR unless set
    HeadlessOptions Headless; // 360 × 640 pixels, 60 frames per second
    // Simulated media: the dummy audio device, no camera unless Media.Camera names pictures,
    // simulated web views.
    MediaOptions Media = {MediaTiming::Simulated, CameraSetting::Parse("none"), {}};
};

// Boots a simulated platform with a headless canvas and drives it for scene tests:
//
//   SceneHarness h;
//   h.LoadScene("02_project_home");
//   h.Tap("Canvas/UIHeader/Bar/Back");
//   h.RunSeconds(0.5);
//   EXPECT_EQ(h.State("Canvas/Dialog").Alpha, 1.f);
//   EXPECT_TRUE(h.Log().Contains("..."));
//
// The log is captured from the start. Paths are from the scene root.
class SceneHarness {
public:
    explicit SceneHarness(SceneHarnessOptions options = {});
    ~SceneHarness();

    SimPlatform& Sim() { return *sim_; }
    Platform& GetPlatform() { return *sim_->Instance; }
    HeadlessApp& App() { return *app_; }
    Canvas& GetCanvas() { return app_->GetCanvas(); }
    SceneManager& Scenes() { return app_->Scenes(); }
    LogCapture& Log() { return log_; }
    platform::Media& GetMedia() { return *media_; }

    void LoadScene(const std::string& name) { app_->LoadScene(name); }
    // A template instance under the element at parentPath (the scene root when empty).
    Element* Instantiate(std::string_view templateName, std::string_view parentPath = "");

    void RunFrames(int count) { app_->RunFrames(count); }
    void RunSeconds(double seconds) { app_->RunSeconds(seconds); }

    void Tap(std::string_view path) { app_->Tap(path); }
    void TapAt(Vec2 point) { app_->TapAt(point); }
    void Drag(Vec2 from, Vec2 to, double seconds) { app_->Drag(from, to, seconds); }
    void Back() { app_->Back(); }
    // Runs script steps given as JSON text.
    void RunScript(std::string_view steps);

    Element* Find(std::string_view path) const { return app_->Find(path); }
    Element& Get(std::string_view path) const { return app_->Get(path); }
    // Throws platform::Failure when the path is missing.
    ElementState State(std::string_view path) const;
    nlohmann::json Dump() const { return app_->Dump(); }

private:
    LogCapture log_;
    std::unique_ptr<SimPlatform> sim_;
    std::unique_ptr<platform::Media> media_;
    std::unique_ptr<HeadlessApp> app_;
};

} // namespace platform
