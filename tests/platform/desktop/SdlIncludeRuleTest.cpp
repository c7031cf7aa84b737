#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path Source = GUIDE_SOURCE_DIR;

enum class Files { All, HeadersOnly };
enum class Depth { Below, DirectlyIn };

// Lines of the C++ files in dir that match pattern, as "file:line: text".
std::vector<std::string> Matches(const fs::path& dir, const std::regex& pattern, Files files = Files::All,
                                 Depth depth = Depth::Below) {
    std::vector<std::string> found;
    auto check = [&](const fs::path& file) {
        const auto extension = file.extension();
        if (extension != ".h" && (extension != ".cpp" || files == Files::HeadersOnly)) {
            return;
        }
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (std::regex_search(line, pattern)) {
                found.push_back(fs::relative(file, Source).string() + ":" + std::to_string(number) + ": " +
                                line);
            }
        }
    };
    if (depth == Depth::Below) {
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            check(entry.path());
        }
    } else {
        for (const auto& entry : fs::directory_iterator(dir)) {
            check(entry.path());
        }
    }
    return found;
}

std::string Lines(const std::vector<std::string>& lines) {
    std::string all;
    for (const auto& line : lines) {
        all += "\n  " + line;
    }
    return all;
}

const std::regex SdlInclude(R"(#\s*include\s*[<"](SDL2/)?SDL\w*\.h[>"])");

// SDL belongs to platform/gfx and the desktop backend (platform/desktop); the UI, scenes, the
// guide and the tools reach it only through their interfaces.
TEST(SdlIncludeRule, OnlyGfxAndTheDesktopBackendIncludeSdl) {
    for (const char* area : {"platform/ui", "platform/scene", "app", "tools"}) {
        EXPECT_EQ(Lines(Matches(Source / area, SdlInclude)), "") << area << " includes SDL";
    }
}

// Headers directly in platform/gfx are its public face; what needs SDL lives below gfx/sdl/.
TEST(SdlIncludeRule, PublicGfxHeadersNameNoSdl) {
    const fs::path gfx = Source / "platform/gfx";
    EXPECT_EQ(Lines(Matches(gfx, SdlInclude, Files::HeadersOnly, Depth::DirectlyIn)), "");
    EXPECT_EQ(Lines(Matches(gfx, std::regex(R"(\bSDL_\w+)"), Files::HeadersOnly, Depth::DirectlyIn)), "");
    EXPECT_EQ(Lines(Matches(Source / "platform/gfx/paint", SdlInclude)), "");
}

const std::regex MediaLibraryInclude(
    R"(#\s*include\s*[<"](SDL2/)?SDL_mixer\.h|#\s*include\s*[<"](libav\w+|libsw\w+|ZXing|linux/videodev2)[/.])");
const std::regex GtkInclude(R"(#\s*include\s*[<"](gtk|gdk|webkit2|glib|jsc)[/.-])");

// FFmpeg, SDL_mixer, ZXing and V4L2 are platform/media's; WebKitGTK is guide-webview's. The app and
// the layers above reach them through the media interfaces, whose headers name none of them.
TEST(SdlIncludeRule, MediaLibrariesStayBehindTheMediaInterfaces) {
    for (const char* area : {"platform/ui", "platform/scene", "platform/gfx", "app", "tools"}) {
        EXPECT_EQ(Lines(Matches(Source / area, MediaLibraryInclude)), "") << area;
        EXPECT_EQ(Lines(Matches(Source / area, GtkInclude)), "") << area;
    }
    const fs::path media = Source / "platform/media";
    EXPECT_EQ(Lines(Matches(media, SdlInclude, Files::HeadersOnly, Depth::DirectlyIn)), "");
    EXPECT_EQ(Lines(Matches(media, MediaLibraryInclude, Files::HeadersOnly, Depth::DirectlyIn)), "");
    EXPECT_EQ(Lines(Matches(media, std::regex(R"(\b(SDL_|Mix_|AV|av_|sws_|ZXing::)\w+)"), Files::HeadersOnly,
                            Depth::DirectlyIn)),
              "");
    EXPECT_EQ(Lines(Matches(media, GtkInclude)), "");
    EXPECT_EQ(Lines(Matches(Source / "platform/desktop", GtkInclude, Files::All, Depth::DirectlyIn)), "");
}

} // namespace
