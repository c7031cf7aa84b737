#include "TestControllers.h"
#include "UiTestAssets.h"

#include "platform/scene/Instantiator.h"
#include "platform/scene/TemplateError.h"
#include "platform/scene/TemplateLibrary.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Inputs the template loader fuzzer once failed on. Each goes the fuzzer's way (as a template
// and as a scene, built when it loads); only TemplateError may come out.
const char* const Crashers[] = {
    // A number beyond double range ended the JSON parse with an uncaught out-of-range error.
    "61e39666660DFGothic-EB.06097711e39\xff"
    "6666666666666666666666&66666\x86"
    "6666666666&66666-0\x1c\x9am",
    R"({"template": "T", "root": {"name": "A", "size": [1e400, 1]}})",
    R"({"template": "T", "root": {"name": "A", "components": [{"type": "LayoutElement", "priority": 18446744073709551615}]}})",
};

TEST(TemplateFuzzRegressionTest, FormerCrashersAreCleanErrors) {
    RegisterTestControllers();
    UiTestAssets assets;
    SceneHarness& h = assets.Harness();
    auto& library = TemplateLibrary::Current();
    for (const char* input : Crashers) {
        SCOPED_TRACE(input);
        EXPECT_THROW(
            {
                auto document = library.ParseTemplate(input, "fuzz.json");
                Instantiator::Instantiate(*document, h.Scenes().SceneRoot());
            },
            TemplateError);
        EXPECT_THROW(
            {
                auto document = library.ParseScene(input, "fuzz.json");
                Instantiator::InstantiateScene(*document, h.Scenes().SceneRoot());
            },
            TemplateError);
    }
    h.RunFrames(1);
}

} // namespace
} // namespace platform
