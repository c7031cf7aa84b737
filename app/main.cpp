#include "app/data/ContentDatabase.h"
#include "app/data/Database.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"

#include <CLI/CLI.hpp>
#include <cstdio>
#include <iostream>

namespace {

struct Options {
    std::string AppId = GUIDE_DEFAULT_APP_ID;
    std::string DataDir, CacheDir, AssetsDir, Settings;
    bool Headless = false;
};

// Installs the packaged content of the running edition and reports what a visitor would get.
int RunStartupReport() {
    using namespace guide;
    auto& platform = platform::Platform::Current();
    auto& settings = AppSettings::Instance();
    std::cout << "edition: " << settings.ProjectHomeDirectory << " (" << AppSettings::GetAppID(false) << ")\n";
    std::cout << "data directory: " << platform.GetPaths().DataDir.string() << "\n";
    std::cout << "assets directory: " << platform.GetPaths().AssetsDir.string() << "\n";

    Database db("chronalis.db");
    auto projects = db.GetProjects();
    int failures = 0;
    for (auto& project : *projects) {
        std::string key = "VersionCode" + AppSettings::GetAppID(true) + std::to_string(project.Id);
        std::cout << "project " << project.Id << " \"" << db.GetProjectName(project, project.Languages.front())
                  << "\": installed content version " << platform.Prefs().GetInt(key, -1) << "\n";
        bool opened = false;
        ContentDatabase content(project, [&](bool loaded, ContentDatabase&) { opened = loaded; });
        if (!opened || !content.HasAnyValidData()) {
            std::cout << "  content database missing or empty\n";
            ++failures;
            continue;
        }
        for (auto& lang : project.Languages) {
            auto groups = content.GetGroups(lang);
            auto categories = content.GetCategories(lang);
            auto pois = content.GetPOIs(lang);
            size_t poiCount = 0;
            std::function<void(const POIList&)> count = [&](const POIList& list) {
                if (!list) {
                    return;
                }
                for (auto& row : *list) {
                    ++poiCount;
                    count(row->Childrens);
                }
            };
            count(pois);
            std::cout << "  " << lang << ": " << groups.size() << " groups, " << categories.size()
                      << " categories, " << poiCount << " POIs (" << (pois ? pois->size() : 0) << " top level)\n";
        }
        content.Close();
    }
    db.Close();
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Museum guide"};
    cli.add_option("--app-id", options.AppId, "application identifier of the edition to run");
    cli.add_option("--data-dir", options.DataDir, "persistent data directory");
    cli.add_option("--cache-dir", options.CacheDir, "temporary cache directory");
    cli.add_option("--assets-dir", options.AssetsDir, "packaged assets directory");
    cli.add_option("--settings", options.Settings, "settings file (server address, passwords)");
    cli.add_flag("--headless", options.Headless, "run without a window");
    CLI11_PARSE(cli, argc, argv);

    platform::Paths::Overrides overrides;
    if (!options.DataDir.empty()) {
        overrides.DataDir = options.DataDir;
    }
    if (!options.CacheDir.empty()) {
        overrides.CacheDir = options.CacheDir;
    }
    if (!options.AssetsDir.empty()) {
        overrides.AssetsDir = options.AssetsDir;
    }
    platform::Platform::Config config;
    config.Paths = platform::Paths::Resolve(options.AppId, overrides);
    config.Device = platform::DeviceInfo::Desktop(options.AppId, GUIDE_APP_VERSION);
    platform::Platform platform(std::move(config));

    auto& site = guide::SiteSettings::Load(
        options.Settings.empty() ? guide::SiteSettings::DefaultFile() : std::filesystem::path(options.Settings),
        options.AppId);
    if (!site.HasApiPassFor(options.AppId)) {
        platform::Log::Info("No API password is configured for " + options.AppId +
                            ": the guide runs offline on its installed content");
    }

    try {
        return RunStartupReport();
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Brand project load failed: ") + e.what());
        return 1;
    }
}
