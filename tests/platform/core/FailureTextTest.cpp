/*
 * Checks how an exception becomes text for messages and for the log. A Failure carries the source
 * place where it was made; the file path and the method signature are shortened and joined into
 * one trace, which the longer layouts add to the message. An ordinary exception has no place and
 * gets a substitute text or none at all.
 */
#include "platform/core/FailureText.h"

#include "platform/core/Failure.h"
#include "platform/core/Log.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

// Cutting at the first blank or bracket would not do: template arguments hold blanks and commas
// themselves, as in Each<std::pair<int, int> >, and a lambda's signature starts with that of the
// method around it.
TEST(FailureTextTest, MethodNamesLoseReturnTypeAndParameters) {
    const struct {
        const char* Signature;
        const char* Name;
    } cases[] = {
        {"std::string guide::Translations::Get(const std::string&) const", "guide::Translations::Get"},
        {"void f()", "f"},
        {"std::pair<int, int> guide::Map::Pair(int)", "guide::Map::Pair"},
        {"void guide::Run(T) [with T = std::map<int, int>]", "guide::Run"},
        {"void guide::Each<std::pair<int, int> >(int)", "guide::Each<std::pair<int, int> >"},
        {"guide::Slider::Start()::<lambda()>", "guide::Slider::Start"},
        {"void guide::{anonymous}::Helper()", "guide::{anonymous}::Helper"},
        {"guide::Plain", "guide::Plain"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ShortMethodName(c.Signature), c.Name) << c.Signature;
    }
}

// A folder name can also occur earlier in the path: /home/app/checkout/platform/core/Log.cpp has
// to start at platform, not at app. A path without such a folder comes back whole.
TEST(FailureTextTest, RepositoryPathStartsAtTheLastSourceFolder) {
    const struct {
        const char* File;
        const char* Path;
    } cases[] = {
        {"/work/wt/x/app/data/Database.cpp", "app/data/Database.cpp"},
        {"/src/tests/app/data/DatabaseTest.cpp", "app/data/DatabaseTest.cpp"},
        {"/home/app/checkout/platform/core/Log.cpp", "platform/core/Log.cpp"},
        {"/srv/tools/content/ContentSource.cpp", "tools/content/ContentSource.cpp"},
        {"Log.cpp", "Log.cpp"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RepositoryPath(c.File), c.Path) << c.File;
    }
}

TEST(FailureTextTest, BothLayoutsNameThePlaceOnlyWhenTheFailureCarriesOne) {
    // Must stay directly above the Failure, whose place is the line that constructs it; a line put
    // between them makes the expected number wrong.
    const long line = __LINE__ + 1;
    Failure failure("disk full");
    std::runtime_error plain("no place");
    const std::string at = " | Line: " + std::to_string(line) + " | Column: ";

    std::string trace = StackTrace(failure);
    EXPECT_TRUE(trace.starts_with("FailureTextTest.cpp | Method: ")) << trace;
    EXPECT_NE(trace.find("TestBody" + at), std::string::npos) << trace;
    EXPECT_EQ(StackTrace(plain), "unknown place");
    EXPECT_EQ(FailureLineNumber(failure), line);
    EXPECT_EQ(FailureLineNumber(plain), -1);

    EXPECT_EQ(FailureText("Saving failed: ", failure), "Saving failed: disk full");
    EXPECT_EQ(FailureLine("Saving failed: ", failure), "Saving failed: disk full (" + trace + ")");
    EXPECT_EQ(FailureLine("Saving failed: ", plain), "Saving failed: no place (unknown place)");

    std::string placed = MessageWithPlace("Saving failed", &failure);
    EXPECT_TRUE(placed.starts_with("Saving failed (platform/core/FailureTextTest.cpp | Method: ")) << placed;
    EXPECT_NE(placed.find("TestBody" + at), std::string::npos) << placed;
    EXPECT_TRUE(placed.ends_with(" | Message: disk full)")) << placed;
    // The text already holds "disk full", so the place ends with the column and gets no Message
    // part.
    EXPECT_TRUE(MessageWithPlace("Saving failed: disk full", &failure)
                    .ends_with(std::to_string(failure.Where().column()) + ")"))
        << "a message already in the text is not repeated";
    EXPECT_EQ(MessageWithPlace("Saving failed", &plain), "Saving failed");
    EXPECT_EQ(MessageWithPlace("Saving failed", nullptr), "Saving failed");

    LogCapture log;
    // The flag picks the level, Error for true and Info for false; without an exception the text
    // is logged as given.
    LogWithPlace("A", &failure, true);
    LogWithPlace("B", nullptr, false);
    ASSERT_EQ(log.Lines().size(), 2u);
    EXPECT_EQ(log.Lines()[0].Level, LogLevel::Error);
    EXPECT_EQ(log.Lines()[0].Text, MessageWithPlace("A", &failure));
    EXPECT_EQ(log.Lines()[1].Level, LogLevel::Info);
    EXPECT_EQ(log.Lines()[1].Text, "B");
}

} // namespace
} // namespace platform
