#include "tests/support/TempDir.h"
#include "tests/tools/ToolRunner.h"

#include <gtest/gtest.h>

using namespace tools_test;

// The programs that read the settings file start with values of the wrong type in it: each is
// logged by its key and the program goes on with the default.
TEST(SettingsFile, ValuesOfTheWrongTypeNeverStopAProgram) {
    testing_support::TempDir dir;
    const auto settings = dir / "settings.json";
    WriteFile(settings, R"({"ServerUrl": "http://127.0.0.1:1",
        "Editions": {"hu.tarvesta.velmorinov": {"ApiPass": 1234, "PrivacyPolicyUrl": null},
                     "hu.tarvesta.ostrevanabbey": [1, 2]}})");
    const std::vector<std::string> logged = {
        "Editions.hu.tarvesta.velmorinov.ApiPass must be a text",
        "Editions.hu.tarvesta.velmorinov.PrivacyPolicyUrl must be a text",
        "Editions.hu.tarvesta.ostrevanabbey must be an object"};
    struct Case {
        std::string Program;
        std::vector<std::string> Args;
        int ExitCode;
        std::string Then; // what the program went on to do
    };
    const Case cases[] = {
        {"guide",
         {"--headless", "--settings", settings.string(), "--data-dir", (dir / "guide-data").string(),
          "--cache-dir", (dir / "guide-cache").string()},
         0,
         "headless: first use, "},
        // No server listens there: the check fails as it would offline.
        {"guide-device", {"update", "--data-dir", (dir / "tool-data").string()}, 1, "version check failed"},
    };
    for (const auto& c : cases) {
        ToolResult result = RunProgram(c.Program, c.Args, {"GUIDE_SETTINGS=" + settings.string()});
        EXPECT_EQ(result.ExitCode, c.ExitCode) << c.Program << "\n" << result.Err;
        EXPECT_NE((result.Out + result.Err).find(c.Then), std::string::npos) << c.Program << "\n"
                                                                             << result.Err;
        for (const auto& line : logged) {
            EXPECT_NE(result.Err.find(line), std::string::npos) << c.Program << ": " << line << "\n"
                                                                << result.Err;
        }
    }
}
