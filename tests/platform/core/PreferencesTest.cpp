/*
 * Checks a store of typed values kept as a JSON object in one file. A value that is set can be
 * read at once but reaches the disk only through Save, and a new Preferences on the same path
 * reads it back. A file that cannot be used gives an empty store, and a value of the wrong type
 * gives the caller's fallback; both leave a message. A LogCapture has to exist before the call
 * whose messages it is to check.
 */
#include "platform/core/Preferences.h"
#include "platform/core/Log.h"
#include "tests/support/TempDir.h"

#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using platform::Preferences;

namespace {

std::string ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::filesystem::path& p, const std::string& text) {
    std::ofstream out(p, std::ios::binary);
    out << text;
}

} // namespace

TEST(Preferences, TypedValuesSurviveSaveAndReload) {
    testing_support::TempDir dir;
    auto file = dir / "preferences.json";
    {
        // The block ends the first store before the file is examined, so the values below can only
        // come from the disk.
        Preferences prefs(file);
        prefs.SetInt("Project", 1);
        prefs.SetFloat("Volume", 2.0);
        prefs.SetString("SelectedLanguage", "hu");
        prefs.SetString("Quote", "a \"quoted\"\nline ő");
        EXPECT_EQ(prefs.GetInt("Project"), 1); // visible before saving
        ASSERT_TRUE(prefs.Save());
    }
    auto doc = nlohmann::json::parse(ReadFile(file));
    EXPECT_TRUE(doc["Project"].is_number_integer());
    EXPECT_TRUE(doc["Volume"].is_number_float());
    // Written as a plain 2 it would come back as an integer, and GetFloat answers an integer with
    // the fallback.
    EXPECT_NE(ReadFile(file).find("2.0"), std::string::npos) << "floats keep a fraction part";
    EXPECT_TRUE(doc["SelectedLanguage"].is_string());

    Preferences again(file);
    EXPECT_EQ(again.GetInt("Project"), 1);
    EXPECT_DOUBLE_EQ(again.GetFloat("Volume"), 2.0);
    EXPECT_EQ(again.GetString("SelectedLanguage"), "hu");
    EXPECT_EQ(again.GetString("Quote"), "a \"quoted\"\nline ő");
    // A key read with another type gives the fallback.
    EXPECT_EQ(again.GetInt("SelectedLanguage", -1), -1);
    EXPECT_EQ(again.GetString("Project", "x"), "x");
}

TEST(Preferences, UnsavedChangesNeverReachTheFile) {
    testing_support::TempDir dir;
    auto file = dir / "preferences.json";
    Preferences prefs(file);
    prefs.SetInt("A", 1);
    prefs.Save();
    prefs.SetInt("A", 2);
    // The temporary store reads the file anew and sees the 1 of the last Save, while prefs already
    // holds 2.
    EXPECT_EQ(Preferences(file).GetInt("A"), 1);
}

TEST(Preferences, CorruptOrMissingFileStartsEmptyAndIsLogged) {
    testing_support::TempDir dir;
    const std::pair<std::string, std::string> cases[] = {
        {"garbage", "{not json"}, {"array", "[1,2]"}, {"empty", ""}, {"truncated", "{\"A\": 1,"}};
    for (auto& [name, text] : cases) {
        auto file = dir / (name + ".json");
        WriteFile(file, text);
        // Stands before the constructor because that is where the file is read and the warning
        // logged. A new capture for each case keeps the warning of the case before from passing
        // the check.
        platform::LogCapture log;
        Preferences prefs(file);
        EXPECT_FALSE(prefs.HasKey("A")) << name;
        EXPECT_TRUE(log.Contains(platform::LogLevel::Warning, "starting empty")) << name;
        // A bad file must not block the store: the next Save replaces it with a readable one.
        prefs.SetInt("A", 3);
        EXPECT_TRUE(prefs.Save()) << name;
        EXPECT_EQ(Preferences(file).GetInt("A"), 3) << name;
    }
    platform::LogCapture log;
    Preferences missing(dir / "none.json");
    EXPECT_TRUE(log.Contains("starting empty"));
}

TEST(Preferences, SaveFailureKeepsMemoryState) {
    testing_support::TempDir dir;
    std::filesystem::create_directories(dir / "blocked");
    // The target path is a directory, so the rename fails.
    Preferences prefs(dir / "blocked");
    prefs.SetString("K", "v");
    platform::LogCapture log;
    EXPECT_FALSE(prefs.Save());
    EXPECT_EQ(prefs.GetString("K"), "v");
    EXPECT_TRUE(log.Contains(platform::LogLevel::Error, "Preferences"));
}

TEST(Preferences, ValuesOfAnotherTypeGiveTheFallbackAndAreLoggedOnce) {
    testing_support::TempDir dir;
    auto file = dir / "preferences.json";
    // 18446744073709551615 is 2^64 - 1, above the signed 64-bit maximum of 9223372036854775807, so
    // GetInt64 cannot return it.
    WriteFile(file, R"({"StatCollectEnabled": "1", "SelectedLanguage": 5, "Volume": "loud", "Ratio": 2,
                        "Huge": 18446744073709551615, "Flag": true, "Nested": {"a": 1}, "Gone": null})");
    platform::LogCapture log;
    Preferences prefs(file);
    struct Case {
        std::function<bool()> FallbackGiven;
        std::string Key;
    };
    const Case cases[] = {
        {[&] { return prefs.GetInt("StatCollectEnabled", 7) == 7; }, "StatCollectEnabled holds a text"},
        {[&] { return prefs.GetString("SelectedLanguage", "en") == "en"; },
         "SelectedLanguage holds an integer"},
        {[&] { return prefs.GetFloat("Volume", 0.5) == 0.5; }, "Volume holds a text"},
        {[&] { return prefs.GetFloat("Ratio", 0.5) == 0.5; }, "Ratio holds an integer"},
        {[&] { return prefs.GetInt64("Huge", 3) == 3; }, "Huge holds an integer beyond the 64-bit range"},
        {[&] { return prefs.GetInt("Flag", 4) == 4; }, "Flag has an unsupported value"},
        {[&] { return prefs.GetString("Nested", "n") == "n"; }, "Nested has an unsupported value"},
        {[&] { return prefs.GetString("Gone", "g") == "g"; }, "Gone has an unsupported value"},
    };
    for (const auto& c : cases) {
        EXPECT_TRUE(c.FallbackGiven()) << c.Key;
        // The second read must give the fallback again but add no message. One log serves all the
        // cases, so the count goes by the key and its text.
        EXPECT_TRUE(c.FallbackGiven()) << c.Key;
        EXPECT_EQ(log.Count(c.Key), 1u) << c.Key << "\n" << log.All();
    }
    // A new value replaces the one of the wrong type, and the key can be read normally again.
    prefs.SetInt("StatCollectEnabled", 1);
    EXPECT_EQ(prefs.GetInt("StatCollectEnabled"), 1);
}
