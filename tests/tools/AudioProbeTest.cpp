/*
 * Checks that the MP3 probe reads a real recording and refuses other data with an error text. One
 * test probes a file by its path, the other mostly passes bytes in memory.
 */
#include "tests/tools/ToolRunner.h"

#include "platform/media/AudioProbe.h"

#include <gtest/gtest.h>

namespace {

using platform::AudioProbe;

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

TEST(AudioProbeTest, DecodesTheSampleSpeech) {
    auto result =
        AudioProbe::ProbeMp3File(tools_test::EditionSource("OstrevanAbbey") / "media/audio/de/portal.mp3");
    // Stops here on failure, because the values below mean nothing without a successful probe.
    ASSERT_TRUE(result.Ok) << result.Error;
    EXPECT_EQ(result.Channels, 1);
    EXPECT_EQ(result.SampleRate, 22050);
    EXPECT_GT(result.Frames, 10);
    EXPECT_GT(result.DurationSeconds, 1.0);
    EXPECT_LT(result.DurationSeconds, 30.0);
}

TEST(AudioProbeTest, RefusesWhatIsNotMpegAudio) {
    std::string png =
        tools_test::ReadFile(tools_test::EditionSource("Velmorin") / "media/maps/en/garden.png");
    std::string mp3 =
        tools_test::ReadFile(tools_test::EditionSource("OstrevanAbbey") / "media/audio/en/portal.mp3");
    struct Case {
        const char* Name;
        std::string Data;
    };
    // Ten bytes are the start of a real recording, so a promising beginning alone must not be
    // accepted.
    for (const Case& c : {Case{"empty", ""}, Case{"text", "just a text file named .mp3\n"},
                          Case{"picture", png}, Case{"first bytes of a frame", mp3.substr(0, 10)}}) {
        auto result = AudioProbe::ProbeMp3(Bytes(c.Data));
        EXPECT_FALSE(result.Ok) << c.Name;
        EXPECT_FALSE(result.Error.empty()) << c.Name;
    }
    // A missing file is reported through Ok as well.
    EXPECT_FALSE(AudioProbe::ProbeMp3File("/nonexistent/file.mp3").Ok);
}

} // namespace
