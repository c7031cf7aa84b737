#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <memory>
#include <string>

namespace {

// The shared libraries a program names (readelf -d), one per line.
std::string NeededLibraries(const std::string& program) {
    std::string command = "readelf -d '" + std::string(GUIDE_BIN_DIR) + "/" + program + "' 2>&1";
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), &pclose);
    std::string needed;
    std::array<char, 512> line{};
    while (pipe && fgets(line.data(), line.size(), pipe.get())) {
        std::string text = line.data();
        if (text.find("(NEEDED)") != std::string::npos) {
            needed += text.substr(text.find('[') + 1, text.find(']') - text.find('[') - 1) + "\n";
        }
    }
    return needed;
}

// The content tool and the server start in a few milliseconds because they load no display,
// audio, font or network libraries; a stray dependency (one include of a UI header that pulls
// the renderer in) shows up here before it shows up as slow starts.
TEST(ToolLinkTest, ContentToolAndServerNeedNoDisplayAudioOrNetworkLibraries) {
    for (const char* program : {"guide-content", "guide-server"}) {
        SCOPED_TRACE(program);
        const std::string needed = NeededLibraries(program);
        ASSERT_NE(needed.find("libc.so"), std::string::npos) << "readelf found no libraries:\n" << needed;
        for (const char* unwanted : {"SDL", "X11", "wayland", "curl", "asound", "pulse", "freetype"}) {
            EXPECT_EQ(needed.find(unwanted), std::string::npos) << unwanted << " in\n" << needed;
        }
    }
}

} // namespace
