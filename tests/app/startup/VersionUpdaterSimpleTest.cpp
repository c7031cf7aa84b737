/*
 * Starts the updater window with none of its required fields set and checks that it names them in
 * the log and asks the platform to quit.
 */
#include "app/net/VersionUpdaterSimple.h"
#include "tests/support/GuideStart.h"

#include <gtest/gtest.h>

using guide::VersionUpdaterSimple;
using testing_support::GuideStart;

namespace {

TEST(VersionUpdaterSimpleSetupTest, MissingFieldsAreLoggedAndQuitWithoutACrash) {
    GuideStart guide("hu.tarvesta.velmorinov");
    auto* window = guide.H().Instantiate("UIUpdaterWindow")->GetComponent<VersionUpdaterSimple>();
    guide.H().RunFrames(1);
    window->StartUpdater();
    guide.H().RunFrames(2);
    // One start has to log all four names, so the window's check must not stop at the first
    // missing field.
    for (const char* field : {"TranslationHandler", "SelectedProject", "Toast", "callbackFunction"}) {
        EXPECT_TRUE(guide.H().Log().Contains(platform::LogLevel::Error,
                                             std::string("Application update cancelled (the ") + field +
                                                 " is not set)"))
            << field;
    }
    EXPECT_TRUE(guide.H().GetPlatform().QuitRequested());
}

} // namespace
