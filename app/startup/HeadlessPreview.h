#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace platform {
class HeadlessApp;
}

namespace guide {

// What a visitor sees when the guide starts, as screenshots: from the first scene on until the
// project's home view, with the language chooser and the statistics question on a first use (the
// preview picks English, or the project's first language, and declines the statistics).
// Returns the files written, in order; failures are logged and end the preview early.
std::vector<std::filesystem::path> RunHeadlessPreview(platform::HeadlessApp& app,
                                                      const std::string& startScene,
                                                      const std::filesystem::path& outDir);

} // namespace guide
