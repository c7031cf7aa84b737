#pragma once

#include <filesystem>
#include <iosfwd>
#include <string>

namespace guide {

struct PreviewOptions {
    std::filesystem::path Input; // a source folder (built first) or a content archive
    std::string AppId;
    std::filesystem::path Out;
    std::string Size = "360x640"; // the screen the pages are drawn on, WIDTHxHEIGHT pixels
    bool Watch = false;           // after the first round, draw again what changes whenever a file changes
};

// Draws every page of the content in each language the edition offers with the real guide,
// headless, into Out/<language>/<kind>-<id>.png, and writes Out/index.html, the contact sheet.
// Exit code 0, or 1 when the content could not be read or a page the guide can show was not drawn.
int RunPreview(const PreviewOptions& options, std::ostream& out);

} // namespace guide
