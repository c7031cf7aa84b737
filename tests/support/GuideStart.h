#pragma once

#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "app/startup/AppControllers.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/scene/testing/SceneHarness.h"

#include <filesystem>
#include <memory>
#include <string>

namespace testing_support {

// The guide from its first scene on the simulated platform, for one edition, with the shipped
// templates and a stand-in for the project scene: tests of the start see that the switch to the
// project happens, not what the project shows.
class GuideStart {
public:
    explicit GuideStart(const std::string& appId, guide::SiteSettings settings = {},
                        platform::SceneHarnessOptions options = {}) {
        options.Sim.AppId = appId;
        if (options.Headless.FontsDir.empty()) {
            options.Headless.FontsDir = std::filesystem::path(GUIDE_SOURCE_DIR) / "assets" / "fonts";
        }
        harness = std::make_unique<platform::SceneHarness>(std::move(options));
        settings.RunningAppId = appId;
        guide::SiteSettings::Set(std::move(settings));
        guide::AppSettings::Reset();
        guide::RegisterAppControllers();
        platform::TemplateLibrary::Current().AddScene(R"({"scene": "02_project_home", "elements": [
            {"name": "Canvas", "tag": "Canvas", "anchors": {"min": [0, 0], "max": [1, 1]}, "sizeDelta": [0, 0],
             "children": [{"name": "ProjectStandIn"}]}]})",
                                                      "stand-in 02_project_home");
    }

    ~GuideStart() {
        // The library outlives the test: the stand-in must not reach the next one.
        platform::TemplateLibrary::Current().Clear();
        harness.reset();
        guide::AppSettings::Reset();
        guide::SiteSettings::Set(guide::SiteSettings{});
    }

    platform::SceneHarness& H() { return *harness; }
    platform::Preferences& Prefs() { return harness->GetPlatform().Prefs(); }
    const std::string& Scene() { return harness->Scenes().ActiveScene(); }
    std::filesystem::path ProjectDir() const { return harness->GetPlatform().GetPaths().DataDir / "1"; }

    std::unique_ptr<platform::SceneHarness> harness;
};

} // namespace testing_support
