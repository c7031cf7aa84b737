#pragma once

#include "platform/gfx/Picture.h"
#include "platform/scene/testing/SceneHarness.h"

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace platform {

// A temporary assets folder that tests write template, scene and picture files into, and a
// harness booted on it (fonts from the source tree).
class UiTestAssets {
public:
    UiTestAssets();
    ~UiTestAssets();

    const std::filesystem::path& Dir() const { return dir_; }
    void WriteTemplate(const std::string& name, std::string_view json) const;
    void WriteScene(const std::string& name, std::string_view json) const;
    void WriteFile(const std::string& relativePath, std::string_view content) const;
    // A PNG of one colour.
    void WritePicture(const std::string& relativePath, int width, int height, Rgba8 colour) const;

    // Boots the harness (after the files it needs are written, or before: files are read lazily).
    SceneHarness& Harness();

private:
    std::filesystem::path dir_;
    std::unique_ptr<SceneHarness> harness_;
};

} // namespace platform
