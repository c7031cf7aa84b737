#pragma once

#include "platform/core/DeviceInfo.h"
#include "platform/net/Network.h"
#include "platform/scene/testing/SceneHarness.h"
#include "tests/support/TempDir.h"

#include "app/data/Database.h"
#include "app/settings/AppSettings.h"
#include "app/startup/AppControllers.h"
#include "app/views/ProjectBaseController.h"
#include "platform/core/Failure.h"
#include "platform/core/Platform.h"
#include "platform/net/SimReachability.h"
#include "platform/ui/Element.h"
#include "platform/ui/Text.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <utility>

namespace testing_support {

// A phone with the guide installed: a data folder that outlives the runs, so a second run of the
// same device is a restart. Each run boots the edition on the simulated platform and starts it
// from the brand screen, which installs the packaged content and opens the project scene. With
// GUIDE_SCREENSHOT_DIR set, Shot writes PNGs there for a look at phone size.
class GuideDevice {
public:
    struct Run {
        std::string AppId = "hu.tarvesta.velmorinov";
        int SystemLanguage = platform::SystemLanguage::English;
        std::pair<int, int> Pixels{360, 640};
        // Runs on the preferences before the scene opens (a returning visitor's choices).
        std::function<void(platform::Preferences&)> Prepare;
        // Start from the brand screen, as the program does; false opens the project scene with
        // the preferences as Prepare leaves them (a "Project" the brand screen would not write).
        bool FromBrand = true;
        // Simulated: the silent device on the frame clock; RealTime: the device's own pace (benchmarks).
        platform::MediaTiming Media = platform::MediaTiming::Simulated;
    };

    // A visitor who chose English and allowed statistics on an earlier run.
    static void Returning(platform::Preferences& prefs) {
        prefs.SetInt("ShowLanguageChooser", 0);
        prefs.SetString("SelectedLanguage", "en");
        prefs.SetInt("StatCollectEnabled", 1);
    }

    GuideDevice();
    ~GuideDevice();

    // Starts a run (ending the previous one) and loads the project scene.
    void Start(const Run& run);
    // Ends the current run (the process exits).
    void Stop();

    platform::SceneHarness& H() { return *harness_; }
    guide::ProjectBaseController& Shell();
    platform::Preferences& Prefs();
    const std::filesystem::path& DataDir() const { return data_.Path(); }

    // Runs frames, sleeping a little real time in each, until the condition holds (pictures are
    // decoded on a worker thread). False when the frames run out.
    bool RunUntil(const std::function<bool()>& condition, int maxFrames = 600);
    // Runs until every picture the shell asked for has arrived, then a few frames more.
    void SettlePictures();
    // Frame-time seconds, quickly.
    void Wait(double seconds) { harness_->RunSeconds(seconds); }

    bool Shown(const std::string& path);
    std::string Text(const std::string& path);
    static std::string TextOf(const platform::Element& element);
    void Shot(const std::string& name);

private:
    TempDir data_;
    Run run_;
    std::unique_ptr<platform::SceneHarness> harness_;
    std::unique_ptr<platform::Network> network_;
};

inline GuideDevice::GuideDevice() {
    guide::RegisterAppControllers();
}

inline GuideDevice::~GuideDevice() {
    Stop();
}

inline void GuideDevice::Start(const Run& run) {
    Stop();
    run_ = run;
    platform::SceneHarnessOptions options;
    options.Sim.AppId = run.AppId;
    options.Sim.DataDir = data_.Path();
    options.Sim.SystemLanguage = run.SystemLanguage;
    options.Media.Timing = run.Media;
    // GUIDE_SCREENSHOT_SIZE ("412x915") runs the phone at another size, for a look at the shots.
    if (const char* size = std::getenv("GUIDE_SCREENSHOT_SIZE")) {
        std::sscanf(size, "%dx%d", &run_.Pixels.first, &run_.Pixels.second);
    }
    options.Headless.PixelWidth = run_.Pixels.first;
    options.Headless.PixelHeight = run_.Pixels.second;
    guide::AppSettings::Reset();
    harness_ = std::make_unique<platform::SceneHarness>(std::move(options));
    network_ = std::make_unique<platform::Network>(harness_->GetPlatform(),
                                                   std::make_unique<platform::SimReachability>());
    auto& prefs = Prefs();
    if (run.FromBrand) {
        if (run.Prepare) {
            run.Prepare(prefs);
        }
        prefs.Save();
        harness_->LoadScene("01_brand");
        RunUntil([this] { return harness_->Scenes().ActiveScene() == "02_project_home"; }, 1200);
        if (harness_->Scenes().ActiveScene() != "02_project_home") {
            throw platform::Failure("the brand screen did not open the project scene");
        }
        return;
    }
    {
        // What the brand screen does before it switches to the project scene.
        guide::Database db("chronalis.db");
        db.GetProjects();
    }
    prefs.SetInt("Project", 1);
    prefs.SetInt("AlreadyViewed", 1);
    prefs.SetInt("StatsSendedInThisRun", 0);
    if (run.Prepare) {
        run.Prepare(prefs);
    }
    prefs.Save();
    harness_->LoadScene("02_project_home");
}

inline void GuideDevice::Stop() {
    if (harness_) {
        harness_->GetPlatform().Events().Raise(platform::AppEvent::Quit);
    }
    network_.reset();
    harness_.reset();
    guide::AppSettings::Reset();
}

inline guide::ProjectBaseController& GuideDevice::Shell() {
    auto* shell = harness_->Get("Canvas").GetComponent<guide::ProjectBaseController>();
    if (shell == nullptr) {
        throw platform::Failure("the project scene has no shell");
    }
    return *shell;
}

inline platform::Preferences& GuideDevice::Prefs() {
    return harness_->GetPlatform().Prefs();
}

inline bool GuideDevice::RunUntil(const std::function<bool()>& condition, int maxFrames) {
    for (int i = 0; i < maxFrames; ++i) {
        if (condition()) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        harness_->RunFrames(1);
    }
    return condition();
}

inline void GuideDevice::SettlePictures() {
    RunUntil([this] {
        auto* shell = harness_->Find("Canvas")
                          ? harness_->Get("Canvas").GetComponent<guide::ProjectBaseController>()
                          : nullptr;
        return shell == nullptr || !shell->SPLoader || shell->SPLoader->Handled() >= shell->SPLoader->Count();
    });
    harness_->RunFrames(2);
}

inline bool GuideDevice::Shown(const std::string& path) {
    platform::Element* element = harness_->Find(path);
    return element != nullptr && element->ActiveInHierarchy() && harness_->State(path).Alpha > 0.99f;
}

inline std::string GuideDevice::TextOf(const platform::Element& element) {
    auto* text = element.GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
    return text ? text->GetText() : std::string();
}

inline std::string GuideDevice::Text(const std::string& path) {
    return TextOf(harness_->Get(path));
}

inline void GuideDevice::Shot(const std::string& name) {
    const char* dir = std::getenv("GUIDE_SCREENSHOT_DIR");
    if (dir == nullptr || *dir == 0) {
        return;
    }
    SettlePictures();
    const std::string edition = guide::AppSettings::Instance().ProjectHomeDirectory;
    harness_->App().Screenshot(std::filesystem::path(dir) /
                               (edition + "_" + std::to_string(run_.Pixels.first) + "x" +
                                std::to_string(run_.Pixels.second) + "_" + name + ".png"));
}

} // namespace testing_support
