/*
 * Runs the guide program without a window to take a picture of each given page, and reports the
 * pages it could not draw. PrepareGuideAssets first builds an asset tree holding the content
 * archive; its path has to be in GuideAssets before DrawPages is called. DrawPages then sorts the
 * pages into runs, and for each run DrawRun resets a device folder, writes a script, starts the
 * guide and reads its log when it fails. Runs of one language use the same device folder and
 * script file, so they must follow one another and not overlap.
 */
#include "tools/content/preview/PreviewRunner.h"

#include "platform/core/ChildProcess.h"
#include "platform/core/Preferences.h"

#include <cctype>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <optional>
#include <spawn.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

// POSIX leaves it to the program to declare this; RunGuide copies the inherited environment from
// it.
extern char** environ;

namespace guide {

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

// The locale whose language the device reports, so that the guide starts in that language.
std::string LocaleOf(const std::string& language) {
    static const std::map<std::string, std::string> locales = {{"hu", "hu_HU.UTF-8"},
                                                               {"en", "en_US.UTF-8"},
                                                               {"de", "de_DE.UTF-8"},
                                                               {"ro", "ro_RO.UTF-8"},
                                                               {"sk", "sk_SK.UTF-8"}};
    auto found = locales.find(language);
    // A language outside the table still gets a UTF-8 locale, only without a language of its own.
    return found == locales.end() ? "C.UTF-8" : found->second;
}

} // namespace

// Builds the tree from nothing on each call. Projects and the edition's folder are real
// directories because their contents differ from the build's; whatever lies beside them is a link.
fs::path PrepareGuideAssets(const PreviewSetup& setup) {
    const fs::path overlay = setup.Work / "assets";
    // Removes the links of an earlier round, not what they point to.
    fs::remove_all(overlay);
    fs::create_directories(overlay / "Projects");
    for (const auto& entry : fs::directory_iterator(setup.Assets)) {
        if (entry.path().filename() != "Projects") {
            fs::create_directory_symlink(fs::absolute(entry.path()), overlay / entry.path().filename());
        }
    }
    // With the error code, a missing Projects folder gives an empty loop instead of an exception.
    std::error_code ec;
    for (const auto& edition : fs::directory_iterator(setup.Assets / "Projects", ec)) {
        if (edition.path().filename() != setup.EditionFolder) {
            fs::create_directory_symlink(fs::absolute(edition.path()),
                                         overlay / "Projects" / edition.path().filename());
            continue;
        }
        // The edition's folder is linked file by file so that its update_full.zip can be left out.
        // Were it linked too, the copy below would follow the link and overwrite the build's own
        // archive.
        for (const auto& file : fs::directory_iterator(edition.path())) {
            if (file.path().filename() != "update_full.zip") {
                fs::create_directories(overlay / "Projects" / setup.EditionFolder);
                fs::create_symlink(fs::absolute(file.path()),
                                   overlay / "Projects" / setup.EditionFolder / file.path().filename());
            }
        }
    }
    // Needed when the assets have no folder for the edition, or one holding just the archive;
    // otherwise it does nothing.
    fs::create_directories(overlay / "Projects" / setup.EditionFolder);
    fs::copy_file(setup.Archive, overlay / "Projects" / setup.EditionFolder / "update_full.zip",
                  fs::copy_options::overwrite_existing);
    return overlay;
}

namespace {

// A device that has opened the project before: no language chooser, no statistics question.
void PrepareDevice(const PreviewSetup& setup, const fs::path& device, const std::string& language) {
    // The cache folder lies below the device as well, so nothing an earlier run stored reaches the
    // next one.
    fs::remove_all(device);
    fs::create_directories(device / "data");
    // DrawRun passes this data folder to the guide as --data-dir, so the file must be saved before
    // the guide starts.
    platform::Preferences prefs(device / "data" / "preferences.json");
    prefs.SetInt("Project", setup.ProjectId);
    prefs.SetInt("AlreadyViewed", 1);
    prefs.SetInt("ShowLanguageChooser", 0);
    prefs.SetInt("StatCollectEnabled", 0);
    prefs.SetString("SelectedLanguage", language);
    prefs.Save();
}

// Step counts from 1, as in the guide's message; DrawRun subtracts 1 to use it as an index.
struct ScriptFailure {
    size_t Step = 0;
    std::string Action, Message;
};

// The guide's line about the step that stopped its script: "FILE: step N (ACTION): MESSAGE".
std::optional<ScriptFailure> FindScriptFailure(const std::string& output) {
    // Tries each ": step " until one is followed by digits, " (" and a later "): ". From
    // "script.json: step 7 (tap): no element" it takes 7, "tap" and "no element".
    for (size_t at = output.find(": step "); at != std::string::npos; at = output.find(": step ", at + 1)) {
        size_t digits = at + 7, end = digits;
        while (end < output.size() && std::isdigit(static_cast<unsigned char>(output[end]))) {
            ++end;
        }
        const size_t close = output.find("): ", end);
        if (end == digits || output.compare(end, 2, " (") != 0 || close == std::string::npos) {
            continue;
        }
        // The message ends with its line, or with the output when no line break follows.
        const size_t lineEnd = output.find('\n', close);
        return ScriptFailure{
            std::stoul(output.substr(digits, end - digits)), output.substr(end + 2, close - end - 2),
            output.substr(close + 3, lineEnd == std::string::npos ? std::string::npos : lineEnd - close - 3)};
    }
    return std::nullopt;
}

// Runs the program with the arguments and the locale set, standard output and error into the log,
// and waits for it; true when it exited with 0.
bool RunGuide(const std::vector<std::string>& args, const std::string& locale, const fs::path& log) {
    std::vector<std::string> environment;
    // The inherited LC_ALL and LANG are dropped so that neither appears twice. Other LC_ settings
    // may stay, since LC_ALL outranks them.
    for (char** at = environ; *at; ++at) {
        const std::string setting = *at;
        if (!setting.starts_with("LC_ALL=") && !setting.starts_with("LANG=")) {
            environment.push_back(setting);
        }
    }
    environment.push_back("LC_ALL=" + locale);
    environment.push_back("LANG=" + locale);
    std::vector<char*> argv = platform::ArgumentPointers(args);
    std::vector<char*> envp = platform::ArgumentPointers(environment);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in this order: descriptor 2 can become a copy of 1 only after 1 has been
    // opened on the log. Each start truncates the log, so it holds the output of the latest run
    // only.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = 0;
    // posix_spawn takes argv[0] as a path without searching PATH, and returns the error number
    // instead of setting errno.
    const int spawned = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0) {
        // Written to the log because that is where DrawRun's error message sends the reader.
        std::ofstream(log) << "cannot start " << args[0] << ": " << std::strerror(spawned) << "\n";
        return false;
    }
    int status = 0;
    // A signal can interrupt the wait before the guide has ended; only then is it repeated.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // A guide killed by a signal counts as failed, like one with a nonzero exit code.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// A file that cannot be opened gives an empty string.
std::string ReadText(const fs::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

namespace {

// Searches depth first through objects and arrays, so an element is found at any depth. A "name"
// that is not a string never matches.
bool HasElementNamed(const json& node, const std::string& name) {
    if (node.is_object()) {
        if (auto found = node.find("name"); found != node.end() && *found == name) {
            return true;
        }
    }
    if (node.is_structured()) {
        for (const json& child : node) {
            if (HasElementNamed(child, name)) {
                return true;
            }
        }
    }
    return false;
}

} // namespace

// Looks in the original assets and not in GuideAssets, so it can be called before
// PrepareGuideAssets.
bool PreviewSceneHas(const PreviewSetup& setup, const std::string& scene, const std::string& element) {
    const fs::path file = setup.Assets / "ui" / "scenes" / (scene + ".json");
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        return false;
    }
    if (element.empty()) {
        return true;
    }
    // Parsing without exceptions turns malformed JSON into a discarded value, which counts as not
    // having the element.
    const json tree = json::parse(ReadText(file), nullptr, false);
    return !tree.is_discarded() && HasElementNamed(tree, element);
}

namespace {

// Draws the pages in one guide process started with the arguments (again from the page after one
// that failed); the log's name ends with the run's name. Adds why a page was not drawn to errors.
void DrawRun(const PreviewSetup& setup, const std::string& language, const std::vector<PreviewPage>& pages,
             const std::vector<std::string>& arguments, const std::string& run, PageErrors& errors) {
    const fs::path pictures = setup.Out / language;
    const fs::path log = setup.Work / ("guide-" + run + ".log");
    // Index of the first page not yet settled; pages before it have been drawn or have an error.
    size_t next = 0;
    while (next < pages.size()) {
        // The script: for each page its steps and its picture, from a fresh start of the scene.
        json script = json::array();
        // Runs parallel to the script: entry k is the page that step k + 1 belongs to. For "home"
        // and then "categories" the script has 7 steps and this holds 0,0,1,1,1,1,1, so a failed
        // tap at step 5 is charged to page 1, "categories".
        std::vector<size_t> pageOfStep;
        for (size_t i = next; i < pages.size(); ++i) {
            // An old picture left here would pass the check at the end as newly drawn.
            fs::remove(pictures / pages[i].File);
            // The first page needs no scene step, as --scene already starts the guide there. For a
            // page opened through its own arguments, such a step would leave that page again.
            if (i > next) {
                script.push_back({{"scene", PreviewStartScene}});
                pageOfStep.push_back(i);
            }
            for (const json& step : pages[i].Steps) {
                script.push_back(step);
                pageOfStep.push_back(i);
            }
            script.push_back({{"screenshot", fs::absolute(pictures / pages[i].File).string()}});
            pageOfStep.push_back(i);
        }
        const fs::path device = setup.Work / ("device-" + language);
        PrepareDevice(setup, device, language);
        const fs::path scriptFile = setup.Work / ("script-" + language + ".json");
        // The temporary stream closes at the end of this statement, so the script is complete on
        // disk before the guide reads it.
        std::ofstream(scriptFile) << script.dump(2);
        std::vector<std::string> command = {setup.GuideProgram.string(),
                                            "--headless",
                                            "--app-id",
                                            setup.AppId,
                                            "--data-dir",
                                            (device / "data").string(),
                                            "--cache-dir",
                                            (device / "cache").string(),
                                            "--assets-dir",
                                            setup.GuideAssets.string(),
                                            "--scene",
                                            PreviewStartScene,
                                            "--size",
                                            setup.Size,
                                            "--script",
                                            scriptFile.string()};
        command.insert(command.end(), arguments.begin(), arguments.end());
        if (RunGuide(command, LocaleOf(language), log)) {
            break;
        }
        // "script.json: step 7 (tap): ..." names the step that stopped the script.
        const std::string output = ReadText(log);
        // Without a usable step number the first remaining page takes the blame, which keeps the
        // loop moving forward.
        size_t failed = next;
        std::string reason = "the guide stopped (see " + log.string() + ")";
        if (std::optional<ScriptFailure> failure = FindScriptFailure(output)) {
            if (failure->Step >= 1 && failure->Step <= pageOfStep.size()) {
                failed = pageOfStep[failure->Step - 1];
            }
            reason = "the guide's step \"" + failure->Action + "\" failed: " + failure->Message;
        }
        errors[pages[failed].File] = reason;
        // The script starts at next, so failed is never below it and each pass settles at least
        // one page. If page 2 of 0 to 4 fails, pages 0 and 1 keep their pictures and the next pass
        // starts at 3.
        next = failed + 1;
    }
    // Catches pages without a picture even though the guide exited with 0; a reason already
    // recorded is kept.
    for (const PreviewPage& page : pages) {
        std::error_code ec;
        if (!errors.contains(page.File) && !fs::is_regular_file(pictures / page.File, ec)) {
            errors[page.File] = "the guide drew no picture (see " + log.string() + ")";
        }
    }
}

} // namespace

// Errors and pictures are keyed by File, so the file names within one call must differ.
PageErrors DrawPages(const PreviewSetup& setup, const std::string& language,
                     const std::vector<PreviewPage>& pages) {
    PageErrors errors;
    fs::create_directories(setup.Out / language);
    // The pages reached from the scene's start share a process; a page the guide opens at its
    // start has one of its own.
    std::vector<PreviewPage> shared;
    for (const PreviewPage& page : pages) {
        if (page.GuideArguments.empty()) {
            shared.push_back(page);
        }
    }
    if (!shared.empty()) {
        DrawRun(setup, language, shared, {}, language, errors);
    }
    for (const PreviewPage& page : pages) {
        if (!page.GuideArguments.empty()) {
            // The run's name keeps the logs apart: page "poi-12.png" in "hu" logs to
            // guide-hu-poi-12.log, while the shared run logs to guide-hu.log.
            DrawRun(setup, language, {page}, page.GuideArguments,
                    language + "-" + fs::path(page.File).stem().string(), errors);
        }
    }
    return errors;
}

} // namespace guide
