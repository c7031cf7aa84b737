#include "app/data/ContentInstall.h"
#include "app/data/Database.h"
#include "app/data/InstalledVersion.h"
#include "app/settings/AppSettings.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/storage/AssetFile.h"

#include <algorithm>
#include <chrono>
#include <filesystem>

namespace guide {

namespace fs = std::filesystem;

namespace {

// The packaged archive is read whole before it is extracted; a read that has not ended by then
// hands over what has arrived, and an incomplete archive then fails to open.
constexpr auto PackagedReadLimit = std::chrono::seconds(60);

bool IsDirectory(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// An online project may ship without packaged content: its first opening downloads it.
bool ShipsWithoutPackagedContent(int projectID, const std::string& archivePath) {
    std::error_code ec;
    if (fs::exists(platform::Platform::Current().GetPaths().AssetsDir / archivePath, ec)) {
        return false;
    }
    auto projects = AppSettings::Instance().ListOfProjects;
    return projects && std::any_of(projects->begin(), projects->end(), [&](const ProjectData& project) {
               return project.Id == projectID && project.IsOnline();
           });
}

} // namespace

std::string Database::PackagedArchivePath(int projectID) {
    return AppSettings::Path(
        projectID == 1 ? "update_full.zip" : std::to_string(projectID) + "/update_full.zip", nullptr);
}

void Database::DoContentUpdate(const std::string& appID, int projectID, int projectVersion) {
    platform::Preferences& prefs = platform::Platform::Current().Prefs();
    const std::string key = InstalledVersionKey(appID, projectID);
    const fs::path projectDir = fs::path(AppSettings::AssetsDir()) / std::to_string(projectID);
    try {
        // An installation that an earlier run left half done is completed or undone first, so
        // the record read below describes what is on disk.
        ContentInstall::Recover(projectDir);
        const int installed = prefs.GetInt(key, -1);
        if (projectVersion == installed && IsDirectory(projectDir)) {
            return;
        }
        const std::string archivePath = PackagedArchivePath(projectID);
        // A higher installed version comes from an online update and stays in place.
        if (installed >= projectVersion && IsDirectory(projectDir)) {
            return;
        }
        if (ShipsWithoutPackagedContent(projectID, archivePath)) {
            platform::Log::Info("CHRONALIS - DoContentUpdate: project #" + std::to_string(projectID) +
                                " has no packaged content; the content server provides it");
            return;
        }
        platform::AssetFile read = platform::AssetFile::Read(archivePath);
        read.WaitFor(PackagedReadLimit);
        if (read.HasError()) {
            platform::Log::Error("CHRONALIS - DoContentUpdate - Zip get failed: " + read.Error());
            return;
        }
        std::vector<std::uint8_t> bytes = read.TakeBytes();
        ContentInstall install(projectDir, key);
        install.AddBytes(bytes);
        install.Commit(projectVersion, ContentInstall::DatabaseCheck::HoldsContent);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("CHRONALIS - Initial content move failed (", e) +
                             " | Line: " + std::to_string(platform::FailureLineNumber(e)) + ")!");
    }
}

} // namespace guide
