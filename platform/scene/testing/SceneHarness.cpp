/*
 * Builds the simulated platform, then media on top of it, then the headless app, and routes
 * element lookup, template creation and scripted steps through that app.
 */
#include "platform/scene/testing/SceneHarness.h"

#include "platform/core/Failure.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/ScriptRunner.h"
#include "platform/scene/TemplateLibrary.h"

namespace platform {

SceneHarness::SceneHarness(SceneHarnessOptions options)
    : sim_(std::make_unique<SimPlatform>(std::move(options.Sim))),
      media_(std::make_unique<platform::Media>(*sim_->Instance, std::move(options.Media))),
      app_(std::make_unique<HeadlessApp>(std::move(options.Headless))) {}

SceneHarness::~SceneHarness() {
    // Teardown reverses construction: media was built from the platform's instance, so the
    // platform has to go last.
    app_.reset();
    media_.reset();
    sim_.reset();
}

Element* SceneHarness::Instantiate(std::string_view templateName, std::string_view parentPath) {
    Element& parent = parentPath.empty() ? Scenes().SceneRoot() : Get(parentPath);
    return Templates::Instantiate(templateName, parent);
}

void SceneHarness::RunScript(std::string_view steps) {
    ScriptRunner(*app_).Run(steps, "script");
}

ElementState SceneHarness::State(std::string_view path) const {
    return ReadElementState(Get(path));
}

} // namespace platform
