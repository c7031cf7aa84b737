/*
 * Gives a test its own assets folder under the system temp directory and a scene harness that
 * reads from it. The constructor makes the folders, the Write methods fill them, and the
 * destructor removes everything.
 */
#include "UiTestAssets.h"

#include "platform/gfx/PictureEncoder.h"

#include <fstream>
#include <random>

namespace platform {

namespace fs = std::filesystem;

UiTestAssets::UiTestAssets() {
    // Random numbers in the name keep test runs out of each other's folders.
    std::random_device random;
    dir_ = fs::temp_directory_path() /
           ("guide-ui-assets-" + std::to_string(random()) + std::to_string(random()));
    fs::create_directories(dir_ / "ui" / "templates");
    fs::create_directories(dir_ / "ui" / "scenes");
}

UiTestAssets::~UiTestAssets() {
    // Members are destroyed only after this body, so without the reset the harness would outlive
    // its folder.
    harness_.reset();
    std::error_code ec;
    // The error_code overload does not throw on a failed delete.
    fs::remove_all(dir_, ec);
}

void UiTestAssets::WriteFile(const std::string& relativePath, std::string_view content) const {
    fs::path path = dir_ / relativePath;
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

void UiTestAssets::WriteTemplate(const std::string& name, std::string_view json) const {
    WriteFile("ui/templates/" + name + ".json", json);
}

void UiTestAssets::WriteScene(const std::string& name, std::string_view json) const {
    WriteFile("ui/scenes/" + name + ".json", json);
}

void UiTestAssets::WritePicture(const std::string& relativePath, int width, int height, Rgba8 colour) const {
    Picture picture(width, height);
    picture.Fill(colour);
    fs::create_directories((dir_ / relativePath).parent_path());
    PictureEncoder::SavePng(picture, dir_ / relativePath);
}

SceneHarness& UiTestAssets::Harness() {
    // Later calls return the harness that the first one booted.
    if (!harness_) {
        SceneHarnessOptions options;
        options.Sim.AssetsDir = dir_;
        options.Headless.FontsDir = fs::path(GUIDE_SOURCE_DIR) / "assets" / "fonts";
        harness_ = std::make_unique<SceneHarness>(std::move(options));
    }
    return *harness_;
}

} // namespace platform
