/*
 * Starts the guide from the command line in one of three ways: a desktop window, a headless run
 * that draws pictures or follows a script, or a report on the installed content. main first checks
 * the options, the scene name and the opening view, then builds the platform, the settings, the
 * controllers, the network and the media, and only then chooses the run. The helper functions
 * reach the platform through Platform::Current(), so they can be called only after it has been
 * built. They report their own failures in the log and turn them into exit code 1 or, for the
 * window title, into a plain name.
 */
#include "app/data/ContentDatabase.h"
#include "app/data/Database.h"
#include "app/data/InstalledVersion.h"
#include "app/project/History.h"
#include "app/settings/AppIDHandler.h"
#include "app/settings/AppSettings.h"
#include "app/settings/SiteSettings.h"
#include "app/shell/LanguageNames.h"
#include "app/shell/Translations.h"
#include "app/startup/AppControllers.h"
#include "app/startup/BrandController.h"
#include "app/startup/HeadlessPreview.h"
#include "platform/cli/CommandLine.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/desktop/DesktopApp.h"
#include "platform/media/Media.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/scene/HeadlessApp.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/sim/SimPlatform.h"

#include <CLI/CLI.hpp>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <optional>

namespace {

// An empty string means that the option was not given; main and the helpers test for that to
// choose their defaults. AppId and Size start with usable values instead.
struct Options {
    std::string AppId = GUIDE_DEFAULT_APP_ID;
    std::string DataDir, CacheDir, AssetsDir, Settings;
    std::string Scene, Script;
    bool Headless = false;
    bool Report = false;
    std::string Size = "360x640";
    std::string Open; // MODULE[,CATEGORY[,POI]]: the view the project scene opens on
};

// The entry of --open ("LIST,10", "MAP,10", "DETAILS,10,100"), or none when it is not one.
std::optional<guide::HistoryInfo> StartEntry(const std::string& text) {
    std::vector<std::string> parts;
    // Cuts at every comma and keeps empty pieces, so "LIST," gives "LIST" and "", and the empty
    // one is refused below. Even an empty text gives one piece, which is why parts[0] can be read
    // without a check.
    for (size_t from = 0;;) {
        const size_t comma = text.find(',', from);
        parts.push_back(text.substr(from, comma == std::string::npos ? std::string::npos : comma - from));
        if (comma == std::string::npos) {
            break;
        }
        from = comma + 1;
    }
    std::vector<int> numbers;
    for (size_t i = 1; i < parts.size(); ++i) {
        int value = 0;
        const char* end = parts[i].data() + parts[i].size();
        // The whole piece must be a number: "10x" stops before the end, "x" and a value too large
        // for int set an error, and "-5" is read but refused for being negative.
        auto [at, error] = std::from_chars(parts[i].data(), end, value);
        if (parts[i].empty() || error != std::errc() || at != end || value < 0) {
            return std::nullopt;
        }
        numbers.push_back(value);
    }
    const std::string& module = parts[0];
    // Here the only number is the category, which goes into the last field: "LIST,10" ends in 10.
    // A category of 0 is accepted.
    if ((module == guide::Modules::List || module == guide::Modules::Map) && numbers.size() == 1) {
        return guide::HistoryInfo{module, guide::ProjectHomeScene, 0, 0, numbers[0]};
    }
    // The order changes between text and entry: "DETAILS,10,100" puts the POI 100 in the third
    // field and the category 10 in the last. The POI must be above 0, while the category may be 0.
    if (module == guide::Modules::Details && numbers.size() == 2 && numbers[1] > 0) {
        return guide::HistoryInfo{module, guide::ProjectHomeScene, numbers[1], 0, numbers[0]};
    }
    return std::nullopt;
}

// The scene a run shows: the one asked for, else the guide's brand scene, else the UI gallery.
std::string SceneToShow(const Options& options) {
    if (!options.Scene.empty()) {
        return options.Scene;
    }
    auto& library = platform::TemplateLibrary::Current();
    return library.SceneExists("01_brand") ? "01_brand" : "ui_gallery";
}

// Takes one of three ways: the first use preview, a script, or a single picture of a scene. Each
// raises Quit once its work is done, while app still exists, so that whatever listens for the
// event can act on it. An exception on any of them is logged and gives exit code 1.
int RunHeadlessScene(const Options& options) {
    std::string scene = SceneToShow(options);
    try {
        platform::HeadlessOptions headless;
        // Both numbers must be read and lie between 90 and 4096: "412" yields only one number and
        // "80x640" is too narrow, so both are refused before the app is built.
        if (std::sscanf(options.Size.c_str(), "%dx%d", &headless.PixelWidth, &headless.PixelHeight) != 2 ||
            headless.PixelWidth < 90 || headless.PixelHeight < 90 || headless.PixelWidth > 4096 ||
            headless.PixelHeight > 4096) {
            platform::Log::Error("Headless run failed: --size wants WIDTHxHEIGHT in pixels, e.g. 412x915");
            return 1;
        }
        platform::HeadlessApp app(headless);
        auto& events = platform::Platform::Current().Events();
        const auto folder = platform::Platform::Current().GetPaths().CacheDir / "screenshots";
        // The preview is meant for a run that asks for nothing in particular. Naming 01_brand with
        // --scene skips it and draws that one scene instead.
        if (options.Scene.empty() && options.Script.empty() && scene == "01_brand") {
            auto shots = guide::RunHeadlessPreview(app, scene, folder);
            events.Raise(platform::AppEvent::Quit);
            for (const auto& shot : shots) {
                std::cout << "headless: first use, " << shot.stem().string() << " drawn to " << shot.string()
                          << "\n";
            }
            // The preview counts as a success only if its last picture is the one whose name ends
            // in "_home"; no pictures at all, or a tour that ended elsewhere, gives 1.
            const bool home = !shots.empty() && shots.back().stem().string().ends_with("_home");
            return home ? 0 : 1;
        }
        app.LoadScene(scene);
        if (!options.Script.empty()) {
            app.RunScript(options.Script);
            events.Raise(platform::AppEvent::Quit);
            // Standard output carries the answers of a script read from standard input.
            (options.Script == "-" ? std::cerr : std::cout)
                << "headless: scene \"" << scene << "\", script " << options.Script << " done\n";
            return 0;
        }
        // The scene gets one second to run before the picture is taken, so that entrances with a
        // shorter delay have begun. The picture is named after the scene, for example
        // ui_gallery.png.
        app.RunSeconds(1.0);
        auto shot = folder / (scene + ".png");
        app.Screenshot(shot);
        events.Raise(platform::AppEvent::Quit);
        std::cout << "headless: scene \"" << scene << "\" drawn to " << shot.string() << "\n";
        return 0;
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Headless run failed: ", e));
        return 1;
    }
}

// The edition's name, as the visitor reads it: its project's name in the chosen language (or the
// device's, or the project's first).
std::string WindowTitle() {
    // No projects, an empty name and an exception all end in "Guide", so trouble with the title
    // does not keep the window from opening.
    try {
        auto projects = guide::AppSettings::Instance().ListOfProjects;
        if (!projects || projects->empty()) {
            return "Guide";
        }
        auto& platform = platform::Platform::Current();
        std::string lng = platform.Prefs().GetString("SelectedLanguage", "");
        // No stored choice: the device's language number, written as text, is looked up to get a
        // language name of the kind TextLanguage takes.
        if (lng.empty()) {
            lng = guide::LanguageNames::GetTranslatedName(std::to_string(platform.Device().SystemLanguage),
                                                          true);
        }
        std::string name = guide::Database::GetProjectName(
            projects->front(), guide::Translations::TextLanguage(lng, projects->front()));
        return name.empty() ? "Guide" : name;
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("The edition's name cannot be read: ", e));
        return "Guide";
    }
}

// Installs the packaged content of the running edition and reports what a visitor would get.
int RunStartupReport() {
    using namespace guide;
    auto& platform = platform::Platform::Current();
    auto& settings = AppSettings::Instance();
    std::cout << "edition: " << settings.ProjectHomeDirectory << " (" << AppSettings::GetAppID(false)
              << ")\n";
    std::cout << "data directory: " << platform.GetPaths().DataDir.string() << "\n";
    std::cout << "assets directory: " << platform.GetPaths().AssetsDir.string() << "\n";

    Database db("chronalis.db");
    auto projects = db.GetProjects();
    int failures = 0;
    // The name is read in the project's first language, so each project must list at least one.
    for (auto& project : *projects) {
        std::cout << "project " << project.Id << " \""
                  << db.GetProjectName(project, project.Languages.front()) << "\": installed content version "
                  << InstalledVersion(project) << "\n";
        bool opened = false;
        // opened is set by the callback and read on the next line, so this relies on the callback
        // having run by the time the constructor returns.
        ContentDatabase content(project, [&](bool loaded, ContentDatabase&) { opened = loaded; });
        // A project without usable content is counted and passed over, so the report still covers
        // the others; a single one is enough to make the exit code 1.
        if (!opened || !content.HasAnyValidData()) {
            std::cout << "  content database missing or empty\n";
            ++failures;
            continue;
        }
        // Counting queries: the report needs the sizes, not the rows.
        for (auto& lang : project.Languages) {
            ContentDatabase::POICounts pois = content.CountPOIs(lang);
            std::cout << "  " << lang << ": " << content.CountGroups(lang) << " groups, "
                      << content.CountCategories(lang) << " categories, " << pois.All << " POIs ("
                      << pois.TopLevel << " top level)\n";
        }
        content.Close();
    }
    db.Close();
    return failures == 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    CLI::App cli{"Museum guide", "guide"};
    platform::SetUpCommandLine(cli, GUIDE_APP_VERSION);
    // The identifier is checked against the known editions while parsing, so the code below can
    // use it for paths and settings as it is.
    cli.add_option("--app-id", options.AppId, "application identifier of the edition to run")
        ->check(platform::OneOf(guide::AppIDHandler::AppIDs(), "edition", "editions"))
        ->capture_default_str();
    cli.add_option("--data-dir", options.DataDir, "persistent data directory");
    cli.add_option("--cache-dir", options.CacheDir, "temporary cache directory");
    cli.add_option("--assets-dir", options.AssetsDir, "packaged assets directory");
    cli.add_option("--settings", options.Settings, "settings file (server address, passwords)");
    cli.add_flag("--headless", options.Headless, "run without a window (also when no display is there)");
    cli.add_option("--scene", options.Scene, "scene to open");
    // Either check is enough: the value must be an existing file or exactly "-".
    cli.add_option("--script", options.Script,
                   "headless script of steps to run (implies --headless); - reads steps from standard input")
        ->check(CLI::ExistingFile | CLI::IsMember({"-"}));
    cli.add_option("--size", options.Size, "headless screen size in pixels, WIDTHxHEIGHT (default 360x640)");
    cli.add_option("--open", options.Open,
                   "the view the project scene opens on, as for a visitor coming back to it: LIST,CATEGORY, "
                   "MAP,CATEGORY or DETAILS,CATEGORY,POI");
    cli.add_flag("--report", options.Report,
                 "install the packaged content, report what a visitor gets, and exit");
    platform::AddExamples(
        cli, {"guide --app-id hu.tarvesta.ostrevanabbey",
              "guide --headless --scene ui_gallery --script tests/app/widgets/ui_gallery_tour.json"});
    // A value here means that the run ends at the command line, as after --help or a wrong option,
    // and is the exit code to return.
    if (auto exit = platform::ParseCommandLine(cli, argc, argv)) {
        return *exit;
    }

    // Only folders that were given are put in; for the others Paths::Resolve makes the choice.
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
    auto paths = platform::Paths::Resolve(options.AppId, overrides);
    // A scene name is checked before anything is made on disk.
    if (!options.Scene.empty() && !platform::TemplateLibrary(paths.AssetsDir).SceneExists(options.Scene)) {
        // The message lists every scene name, joined with commas, so that the right one can be
        // picked from it.
        std::string names;
        for (const std::string& name : platform::TemplateLibrary(paths.AssetsDir).SceneNames()) {
            names += (names.empty() ? "" : ", ") + name;
        }
        return platform::UsageError(cli, "unknown scene \"" + options.Scene + "\"; the scenes are: " + names);
    }
    if (!options.Open.empty()) {
        std::optional<guide::HistoryInfo> entry = StartEntry(options.Open);
        if (!entry) {
            return platform::UsageError(cli,
                                        "--open: \"" + options.Open +
                                            "\" is not LIST,CATEGORY, MAP,CATEGORY or DETAILS,CATEGORY,POI");
        }
        // The entry is left with History now, before any scene is loaded by RunHeadlessScene or
        // RunDesktop.
        guide::History::OpenAtStart(*entry);
    }
    // A script or a missing display leads to a headless run even without the flag. --report is not
    // among the reasons, so on a machine with a display it uses the desktop platform.
    bool headless = options.Headless || !options.Script.empty() || !platform::DisplayAvailable();

    // Headless runs use the deterministic backends; the desktop uses the real ones.
    std::unique_ptr<platform::SimPlatform> sim;
    // Exactly one of the two pointers is filled. They are declared outside the branches, and
    // before network and media, because locals are destroyed in reverse order: the platform must
    // outlive both, which are built on a reference to it.
    std::unique_ptr<platform::Platform> desktop;
    if (headless) {
        platform::SimOptions simOptions;
        simOptions.AppId = options.AppId;
        simOptions.AppVersion = GUIDE_APP_VERSION;
        // A preview (no scene, no script) shows a first use in a data folder of its own, so that it
        // neither needs nor changes a visitor's choices; --data-dir previews that folder instead.
        const bool preview = options.Scene.empty() && options.Script.empty() && !options.Report;
        // The folder counts as chosen by the option or by the environment variable GUIDE_DATA_DIR.
        const bool ownData = !options.DataDir.empty() || std::getenv("GUIDE_DATA_DIR") != nullptr;
        // DataDir stays unset only for a preview without a chosen folder: "guide --headless"
        // leaves it out, while adding --scene, --script, --report or --data-dir fills it in.
        if (!preview || ownData) {
            simOptions.DataDir = paths.DataDir;
        }
        simOptions.CacheDir = paths.CacheDir;
        simOptions.AssetsDir = paths.AssetsDir;
        // The language is taken from the real machine even here, so a headless run without a
        // stored choice starts from the same language as the desktop would.
        simOptions.SystemLanguage =
            platform::DeviceInfo::Desktop(options.AppId, GUIDE_APP_VERSION).SystemLanguage;
        sim = std::make_unique<platform::SimPlatform>(simOptions);
    } else {
        platform::Platform::Config config;
        config.Paths = paths;
        config.Device = platform::DeviceInfo::Desktop(options.AppId, GUIDE_APP_VERSION);
        desktop = std::make_unique<platform::Platform>(std::move(config));
    }

    auto& site = guide::SiteSettings::Load(options.Settings.empty() ? guide::SiteSettings::DefaultFile()
                                                                    : std::filesystem::path(options.Settings),
                                           options.AppId);
    if (!site.HasApiPassFor(options.AppId)) {
        platform::Log::Info("No API password is configured for " + options.AppId +
                            ": the guide runs offline on its installed content");
    }

    // This has to come before the first scene is loaded, which happens in the runs at the end of
    // main.
    guide::RegisterAppControllers();
    auto& current = platform::Platform::Current();
    // The first branch is wrapped in a pointer to the base class because the two reachability
    // types differ and the conditional needs one common type; the second then converts to it.
    platform::Network network(current, headless ? std::unique_ptr<platform::Reachability>(
                                                      std::make_unique<platform::SimReachability>())
                                                : std::make_unique<platform::DesktopReachability>());
    // Devices open on first use: a machine without a camera or a sound card runs all the same.
    platform::Media media(current,
                          platform::MediaOptions::FromEnvironment(
                              headless ? platform::MediaTiming::Simulated : platform::MediaTiming::RealTime));

    // The report is tested first, so together with --headless or --script it still only reports
    // and no scene is loaded.
    if (options.Report) {
        try {
            return RunStartupReport();
        } catch (const std::exception& e) {
            platform::Log::Error(platform::FailureLine("Brand project load failed: ", e));
            return 1;
        }
    }
    if (headless) {
        return RunHeadlessScene(options);
    }
    // The title is worked out this late because it needs the stored language and the project list,
    // and only a window shows it.
    platform::DesktopRun run;
    run.Title = WindowTitle();
    run.Scene = SceneToShow(options);
    return platform::RunDesktop(run);
}
