/*
 * Puts the content into an archive, reads its rows back, works out the pages of each language and
 * has the guide draw those that need it, then writes the contact sheet. Fingerprints and errors
 * are kept from round to round, so a later round can skip pages whose picture still fits. Each
 * language is drawn in its own task, while the calling thread alone updates these records once a
 * task's result is in. When watching, a hash over file names, sizes and times is polled, and a
 * difference starts another round.
 */
#include "tools/content/preview/PreviewCommand.h"

#include "app/settings/AppIDHandler.h"
#include "platform/core/Hash.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/storage/ZipReader.h"
#include "tools/content/Commands.h"
#include "tools/content/ContentArchiveBuilder.h"
#include "tools/content/ContentDatabaseReader.h"
#include "tools/content/ContentValidator.h"
#include "tools/content/preview/PreviewIndex.h"

#include <algorithm>
#include <chrono>
#include <future>
#include <iostream>
#include <thread>

namespace guide {

namespace fs = std::filesystem;

namespace {

// A stamp of every file below the input (or of the archive), which changes when one changes.
std::string InputStamp(const fs::path& input) {
    std::string stamp;
    std::error_code ec;
    // The zero bytes and the newline keep the parts apart, so a name ending in a digit cannot run
    // into the size after it. A file that vanishes after being listed gives error values instead
    // of an exception.
    auto add = [&](const fs::path& file) {
        stamp += file.string() + '\0' + std::to_string(fs::file_size(file, ec)) + '\0' +
                 std::to_string(fs::last_write_time(file, ec).time_since_epoch().count()) + '\n';
    };
    if (fs::is_directory(input, ec)) {
        std::vector<fs::path> files;
        // An error while walking ends the loop, and the stamp then covers the files found so far.
        for (auto it = fs::recursive_directory_iterator(input, ec);
             !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
            if (it->is_regular_file(ec)) {
                files.push_back(it->path());
            }
        }
        // Directory iteration has no fixed order; without sorting, unchanged files could give a
        // different stamp.
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            add(file);
        }
    } else {
        add(input);
    }
    return platform::Sha256Hex(stamp);
}

// Lives as long as the command, since its two maps are what lets a later round skip pages. It
// refers to the options and the stream, which must outlive it.
class Preview {
public:
    Preview(const PreviewOptions& options, std::ostream& out) : options_(options), out_(out) {}

    // One round: build or read the content, draw the pages that are new or changed, write the
    // contact sheet. False when the content could not be read or a page was not drawn.
    bool Round() {
        auto edition = AppIDHandler::GetSettingsByProjectID(options_.AppId);
        // The preview covers the edition's first project, so the list must not be empty.
        const ProjectData& project = edition->ListOfProjects->front();
        PreviewSetup setup;
        setup.GuideProgram = platform::ProgramDirectory() / "guide";
        setup.Assets = platform::Paths::Resolve(options_.AppId).AssetsDir;
        setup.AppId = options_.AppId;
        setup.Size = options_.Size;
        setup.EditionFolder = edition->ProjectHomeDirectory;
        setup.ProjectId = project.Id;
        setup.Out = fs::absolute(options_.Out);
        // The working files sit below the output folder, in a folder apart from the pictures.
        setup.Work = setup.Out / ".preview";
        fs::create_directories(setup.Work);
        setup.Archive = setup.Work / "update_full.zip";

        std::error_code ec;
        Findings findings;
        // Either way the content ends up at setup.Archive, so the rest of the round treats a
        // folder and an archive alike. Findings are printed but do not stop the round; only rows
        // that cannot be read do.
        if (fs::is_directory(options_.Input, ec)) {
            findings = BuildContentArchive(options_.Input, setup.Archive, BuildMode::Forced, nullptr,
                                           options_.AppId);
        } else {
            findings = ValidateContent(options_.Input, {options_.AppId});
            fs::copy_file(options_.Input, setup.Archive, fs::copy_options::overwrite_existing, ec);
        }
        findings.Print(out_);
        std::optional<ContentRowList> rows = ReadArchiveRows(setup, findings);
        if (!rows) {
            out_ << "no preview: the content cannot be read\n";
            return false;
        }

        std::vector<PreviewLanguage> languages;
        // The edition decides which languages are considered and in which order. One group row in
        // a language is enough for it to count as present.
        for (const std::string& language : project.Languages) {
            const bool present = std::any_of(rows->GroupRows.begin(), rows->GroupRows.end(),
                                             [&](const Groups& row) { return row.Language == language; });
            if (present) {
                languages.push_back({language, {}, {}});
            } else {
                out_ << "no " << language << " pages: the content has no " << language << " texts\n";
            }
        }
        auto sceneHas = [&](const std::string& scene, const std::string& element) {
            return PreviewSceneHas(setup, scene, element);
        };
        setup.GuideAssets = PrepareGuideAssets(setup);
        std::vector<std::future<PageErrors>> drawing;
        // Sized in full before the first task starts: the tasks hold references to elements of
        // toDraw and languages, so neither vector may grow or shrink while they run.
        std::vector<std::vector<PreviewPage>> toDraw(languages.size());
        for (size_t l = 0; l < languages.size(); ++l) {
            PreviewLanguage& language = languages[l];
            for (const auto& kind : PreviewPageKinds()) {
                // A reason given here holds for the whole kind and takes precedence over a page's
                // own reason.
                const std::string missing = kind->Missing(sceneHas);
                for (PreviewPage& page : kind->Pages(*rows, language.Language)) {
                    const std::string key = language.Language + "/" + page.File;
                    // A page with a reason not to be drawn gets that reason on the sheet and is
                    // not sent to the guide. Otherwise it is drawn when its fingerprint differs
                    // from the one on record or its picture is gone. A page not seen before
                    // compares against an empty fingerprint.
                    if (!missing.empty() || !page.NotDrawn.empty()) {
                        language.Errors[page.File] = missing.empty() ? page.NotDrawn : missing;
                    } else if (drawn_[key] != page.Fingerprint || !fs::exists(setup.Out / key, ec)) {
                        toDraw[l].push_back(page);
                    } else if (auto kept = errors_.find(key); kept != errors_.end()) {
                        language.Errors[page.File] = kept->second;
                    }
                    // The move comes last because the checks above still read the page; toDraw has
                    // received its own copy.
                    language.Pages.push_back(std::move(page));
                }
            }
            // One guide process per language, all at once.
            drawing.push_back(std::async(std::launch::async, [&setup, &language, &pages = toDraw[l]] {
                // With nothing to draw, no guide process is needed and the task returns no errors.
                return pages.empty() ? PageErrors{} : DrawPages(setup, language.Language, pages);
            }));
        }
        int drew = 0, failed = 0, pending = 0;
        for (size_t l = 0; l < languages.size(); ++l) {
            // Waits for this language's task, and throws here whatever exception the task ended
            // with.
            PageErrors errors = drawing[l].get();
            for (const PreviewPage& page : toDraw[l]) {
                const std::string key = languages[l].Language + "/" + page.File;
                // A page that was sent and is not among the errors counts as drawn.
                if (auto error = errors.find(page.File); error != errors.end()) {
                    languages[l].Errors[page.File] = error->second;
                    errors_[key] = error->second;
                    // With its fingerprint forgotten, a failed page is tried again in the next
                    // round even if the content stays the same.
                    drawn_.erase(key);
                    ++failed;
                } else {
                    errors_.erase(key);
                    drawn_[key] = page.Fingerprint;
                    ++drew;
                }
            }
            // Counts the pages that have a reason but were not sent to the guide. Those that were
            // sent and failed are left out, being in failed already.
            for (const PreviewPage& page : languages[l].Pages) {
                pending += languages[l].Errors.contains(page.File) &&
                           std::none_of(toDraw[l].begin(), toDraw[l].end(),
                                        [&](const PreviewPage& p) { return p.File == page.File; });
            }
        }
        WritePreviewIndex(setup.Out, edition->ProjectHomeDirectory + " preview (" + options_.AppId + ")",
                          languages);
        // With 12 drawn, 1 failed and 3 pending this prints "drew 12 pages, 1 failed, 3 not drawn
        // (see the contact sheet)" and then the path; counts of zero are left out, except for the
        // drawn pages.
        out_ << "drew " << drew << " pages" << (failed ? ", " + std::to_string(failed) + " failed" : "")
             << (pending ? ", " + std::to_string(pending) + " not drawn (see the contact sheet)" : "")
             << "; open " << (setup.Out / "index.html").string() << "\n";
        out_.flush();
        // Pending pages do not make the round fail, only pages the guide was asked to draw and did
        // not.
        return failed == 0;
    }

    // Extracts the first entry named exactly database.db into the working folder and reads the
    // rows from there. No such entry, a database that cannot be read and an exception all give an
    // empty result, which ends the round.
    std::optional<ContentRowList> ReadArchiveRows(const PreviewSetup& setup, Findings& findings) {
        try {
            platform::ZipReader reader(setup.Archive);
            for (std::int64_t i = 0; i < reader.EntryCount(); ++i) {
                if (reader.Entry(i).Name == "database.db") {
                    const fs::path database = setup.Work / "database.db";
                    reader.ExtractTo(i, database);
                    // The reader's findings go into a list of their own, which is dropped; only
                    // its success or failure counts here.
                    Findings reading;
                    ContentRowList rows;
                    if (!ReadContentDatabase(database, reading, rows)) {
                        return std::nullopt;
                    }
                    return rows;
                }
            }
        } catch (const std::exception& e) {
            findings.Error(std::string("cannot read the archive: ") + e.what());
        }
        return std::nullopt;
    }

private:
    const PreviewOptions& options_;
    std::ostream& out_;
    std::map<std::string, std::string> drawn_;  // page key -> fingerprint of the picture there
    std::map<std::string, std::string> errors_; // page key -> why it was not drawn
};

} // namespace

int RunPreview(const PreviewOptions& options, std::ostream& out) {
    // Keeps log messages below errors off the console, where the round's own report is printed.
    platform::Log::SetConsoleMinimum(platform::LogLevel::Error);
    try {
        Preview preview(options, out);
        bool ok = preview.Round();
        if (!options.Watch) {
            return ok ? ExitOk : ExitFindings;
        }
        out << "watching " << options.Input.string() << " (Ctrl-C to stop)\n";
        std::string stamp = InputStamp(options.Input);
        while (true) {
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
            std::string now = InputStamp(options.Input);
            if (now != stamp) {
                // The stamp was taken before the round starts, so a file saved while pages are
                // being drawn differs at the next poll and brings another round.
                stamp = now;
                out << "changed: drawing again what changed\n";
                // The result is ignored: after a failed round watching goes on, ready for the next
                // change. An exception, however, leaves the loop and ends the command.
                preview.Round();
            }
        }
    } catch (const std::exception& e) {
        out << "no preview: " << e.what() << "\n";
        return ExitFindings;
    }
}

} // namespace guide
