/*
 * Checks guide content of several shapes and gathers the problems in one Findings. ValidateContent
 * picks the route from what lies at the path: a source folder, a folder with a database, an
 * archive or a bare database file. On each route rows stream into a ContentChecker, the languages
 * are handed to the Findings, Finish runs, and then the media files the checker collected are
 * examined. A route ends early when its rows cannot be read, so media are not judged from a
 * partial list. The routes differ mainly in where a media path leads: below a folder, or to an
 * archive entry extracted for the moment.
 */
#include "tools/content/ContentValidator.h"

#include "app/data/Archive.h"
#include "app/settings/AppIDHandler.h"
#include "platform/core/FailureText.h"
#include "platform/storage/ZipReader.h"
#include "tools/content/ContentChecks.h"
#include "tools/content/ContentDatabaseReader.h"
#include "tools/content/ContentSource.h"
#include "tools/content/DerivedMedia.h"
#include "tools/content/MediaCheck.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/TempDirectory.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <optional>
#include <set>

namespace guide {

namespace fs = std::filesystem;

namespace {

// The archive is read as the app's packaged install reads it, entry by entry: it is planned and
// held to the same limits, every entry the app would write is read through (sizes and CRCs), and
// only one entry at a time is written to a temporary file, for the database and media checks.
// Reads a database's rows into the checks, then checks the edition's languages.
bool CheckDatabaseRows(const fs::path& database, ContentChecker& checker, const ValidateOptions& options,
                       Findings& findings) {
    // False stops both callers before Finish and the media checks, which need the complete rows.
    if (!ReadContentDatabase(database, findings, checker)) {
        return false;
    }
    // Here the languages come from the checker itself, so they are known only after the rows have
    // been read.
    findings.SetLanguages(checker.Languages());
    if (!options.AppId.empty()) {
        CheckEditionLanguages(checker.Languages(), {"database.db", "Language"}, options.AppId, findings);
    }
    checker.Finish(findings);
    return true;
}

// Works in stages: plan the archive, read its entries through, check the database, then check the
// media its rows name. A failed plan or an unreadable database ends the run; a damaged media entry
// does not.
void ValidateArchive(const fs::path& file, const ValidateOptions& options, Findings& findings) {
    const std::string where = file.string() + ": ";
    std::optional<platform::ZipReader> reader;
    ArchivePlan plan;
    try {
        reader.emplace(file);
        plan = Archive::PlanStream(*reader);
    } catch (const std::exception& e) {
        findings.Error(platform::FailureText(where + "the app cannot unpack it: ", e));
        return;
    }
    // Skipped entries are errors, yet the planned files are still checked, so one run shows both
    // kinds of problem.
    for (const std::string& line : plan.Skipped) {
        findings.Error(where + "unpacking: " + line);
    }
    std::map<std::string, std::int64_t> entries;
    std::set<std::int64_t> damaged;
    for (const ArchivePlan::File& entry : plan.Files) {
        // Keyed by path so that media named by rows can be looked up directly. Should a path come
        // twice, the later index stays.
        entries[entry.Path] = entry.Index;
    }
    // Superseded entries are read through as well, so their damage is reported, but they stay out
    // of the map: extract can never deliver one in place of the entry that replaced it.
    std::vector<std::int64_t> all = plan.Superseded;
    for (const auto& [path, index] : entries) {
        all.push_back(index);
    }
    for (std::int64_t index : all) {
        try {
            // The chunks are thrown away; the read matters only for the exception it raises on a
            // damaged entry.
            reader->ReadChunks(index, [](std::span<const std::uint8_t>) {});
        } catch (const std::exception& e) {
            findings.Error(platform::FailureText(where + "the app cannot unpack it: ", e));
            // Remembered so that extract does not try the entry again. The loop goes on, giving
            // each damaged entry its own error.
            damaged.insert(index);
        }
    }
    TempDirectory temp;
    // Writes one entry to the temporary folder; the caller removes it before the next.
    auto extract = [&](const std::string& path) -> std::optional<fs::path> {
        // Absent and damaged entries both give nothing; callers that must tell them apart ask the
        // entries map.
        auto found = entries.find(path);
        if (found == entries.end() || damaged.contains(found->second)) {
            return std::nullopt;
        }
        // Only the extension is kept: "media/a/b.png" becomes "entry.png". No subfolders are
        // needed, but entries with the same extension share one name, so two must not be extracted
        // at once.
        fs::path target = temp.Path() / ("entry" + fs::path(path).extension().string());
        reader->ExtractTo(found->second, target);
        return target;
    };
    const DatabasePlaces places("database.db");
    ContentChecker checker(places);
    if (auto database = extract("database.db")) {
        const bool read = CheckDatabaseRows(*database, checker, options, findings);
        // Removed before the result is looked at, so the copy is gone on the early return too and
        // before any media is extracted.
        fs::remove(*database);
        if (!read) {
            return;
        }
    } else {
        // A damaged database already has its error from the read-through, so only an absent one is
        // reported here. Either way there are no rows to check.
        if (!entries.contains("database.db")) {
            findings.Error(where + "it holds no database.db the app would install");
        }
        return;
    }
    // Uses the plain call where the folder routes use the parallel one: the callback shares one
    // reader and one temporary name, which concurrent calls would overwrite.
    CheckContentMedia(
        checker.Media(),
        [&](const std::string& path, MediaKind kind) {
            MediaCheckResult result;
            if (!entries.contains(path)) {
                result.Problem = "missing";
                return result;
            }
            auto media = extract(path);
            if (!media) {
                result.Problem = "damaged in the archive";
                return result;
            }
            result = CheckMediaFile(*media, kind);
            fs::remove(*media);
            return result;
        },
        {places, PictureSizes::Report, checker.MapSets()}, findings);
}

// Passes each row to the checks and to a second receiver.
class BothSinks : public ContentRowSink {
public:
    // Borrows both receivers, which must outlive this object. The second may be null, and then
    // rows go to the first alone.
    BothSinks(ContentRowSink& first, ContentRowSink* second) : first_(first), second_(second) {}
    void AddGroup(const Groups& row) override {
        first_.AddGroup(row);
        if (second_) {
            second_->AddGroup(row);
        }
    }
    void AddCategory(const Categories& row) override {
        first_.AddCategory(row);
        if (second_) {
            second_->AddCategory(row);
        }
    }
    void AddPOI(const POIs& row) override {
        first_.AddPOI(row);
        if (second_) {
            second_->AddPOI(row);
        }
    }

private:
    ContentRowSink& first_;
    ContentRowSink* second_;
};

} // namespace

// Compares the folder's files with the paths in the references. The match is on exact text, so a
// path differing only in case counts as unused.
void WarnUnusedFiles(const fs::path& folder, const std::vector<MediaReference>& media, Findings& findings) {
    std::set<std::string> used;
    for (const MediaReference& reference : media) {
        used.insert(reference.Path);
    }
    std::error_code ec;
    // The error code keeps the walk from throwing while it opens or advances; such an error ends
    // the walk without a finding.
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) {
            continue;
        }
        // Forward slashes on every platform, so that a Windows "media\a.jpg" is compared as
        // "media/a.jpg".
        std::string relative = fs::relative(it->path(), folder).generic_string();
        // The dot test looks at the start of the relative path: ".git/config" is passed over with
        // its whole folder, while "media/.x" still gets a warning.
        if (relative != "content.json" && !relative.starts_with(".") && !used.contains(relative)) {
            findings.Add(FindingLevel::Warning, {relative, ""},
                         "named by no item, so it is left out of the archive",
                         "remove it, or name it in content.json");
        }
    }
}

bool LooksLikeZip(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    // A file that is too short or cannot be opened yields fewer than four bytes and is no zip. The
    // pair 3, 4 starts a normal entry; 5, 6 is the end record, which comes first in an empty
    // archive.
    return in.gcount() == 4 && magic[0] == 'P' && magic[1] == 'K' &&
           ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
}

// Compares in both directions with different weight: an offered language without texts is an error
// because visitors can choose it, while texts in a language not offered are only a warning.
void CheckEditionLanguages(const std::vector<std::string>& contentLanguages, const FindingPlace& place,
                           const std::string& appId, Findings& findings) {
    auto edition = AppIDHandler::GetSettingsByProjectID(appId);
    if (!edition || !edition->ListOfProjects || edition->ListOfProjects->empty()) {
        findings.Add(FindingLevel::Error, {}, "the edition " + appId + " is unknown");
        return;
    }
    // The edition's first project alone decides which languages count as offered.
    const std::vector<std::string>& offered = edition->ListOfProjects->front().Languages;
    auto joined = [](const std::vector<std::string>& list) {
        std::string text;
        for (const std::string& item : list) {
            // The separator goes before every item but the first: "en" and "de" give "en, de".
            text += (text.empty() ? "" : ", ") + item;
        }
        return text;
    };
    auto has = [](const std::vector<std::string>& list, const std::string& item) {
        return std::find(list.begin(), list.end(), item) != list.end();
    };
    for (const std::string& language : offered) {
        if (!has(contentLanguages, language)) {
            findings.Add(FindingLevel::Error, place,
                         "the edition " + appId + " offers " + joined(offered) +
                             ", but the content has no \"" + language + "\" texts; a visitor who chooses " +
                             language + " sees an empty guide",
                         "add \"" + language + "\" to the languages, with its texts, or check --app-id");
        }
    }
    for (const std::string& language : contentLanguages) {
        if (!has(offered, language)) {
            findings.Add(FindingLevel::Warning, place,
                         "the content's \"" + language + "\" texts are never shown: the edition " + appId +
                             " offers " + joined(offered),
                         "leave \"" + language + "\" out, or check --app-id");
        }
    }
}

void ValidateDatabaseFile(const fs::path& file, const fs::path& root, const ValidateOptions& options,
                          Findings& findings) {
    const DatabasePlaces places("database.db");
    ContentChecker checker(places);
    if (!CheckDatabaseRows(file, checker, options, findings)) {
        return;
    }
    CheckContentMediaInParallel(
        checker.Media(),
        [&](const std::string& path, MediaKind kind) { return CheckMediaFile(root / path, kind); },
        {places, PictureSizes::Report, checker.MapSets()}, findings);
}

// Reads the source once for two receivers, the checker and the caller's `rows`. Rows reach `rows`
// before the checks finish, so a caller must look at the findings before relying on what it
// received.
std::optional<SourceCheck> CheckSourceFolder(const fs::path& folder, const ValidateOptions& options,
                                             Findings& findings, ContentRowSink* rows) {
    SourcePointers pointers;
    const SourcePlaces places("content.json", pointers);
    ContentChecker checker(places);
    BothSinks both(checker, rows);
    std::optional<std::vector<std::string>> languages = ReadContentSource(folder, findings, both, &pointers);
    if (!languages) {
        return std::nullopt;
    }
    findings.SetLanguages(*languages);
    if (!options.AppId.empty()) {
        CheckEditionLanguages(*languages, {"content.json", "/languages"}, options.AppId, findings);
    }
    checker.Finish(findings);
    // A thumbnail the source leaves out is made by the build from its full picture.
    CheckContentMediaInParallel(
        checker.Media(),
        [&](const std::string& path, MediaKind kind) {
            // With "a_thumbnail.jpg" absent and "a.jpg" present, "a.jpg" is examined instead.
            // Without an origin the path itself is checked.
            std::optional<std::string> origin = DerivedMedia::ThumbnailOrigin(folder, path);
            return CheckMediaFile(folder / origin.value_or(path), kind);
        },
        {places, PictureSizes::Derived, checker.MapSets()}, findings);
    WarnUnusedFiles(folder, checker.Media(), findings);
    return SourceCheck{*languages, checker.Media()};
}

Findings ValidateContent(const fs::path& path, const ValidateOptions& options) {
    Findings findings;
    std::error_code ec;
    try {
        // The error-code overloads return false on failure instead of throwing, so a path that
        // cannot be examined falls through to "does not exist".
        if (fs::is_directory(path, ec)) {
            // Tested first, so a folder holding both files is checked as a source.
            if (fs::exists(path / "content.json", ec)) {
                CheckSourceFolder(path, options, findings);
            } else if (fs::exists(path / "database.db", ec)) {
                ValidateDatabaseFile(path / "database.db", path, options, findings);
            } else {
                findings.Error(path.string() + " holds neither content.json nor database.db");
            }
        } else if (!fs::exists(path, ec)) {
            findings.Error(path.string() + " does not exist");
        } else if (LooksLikeZip(path)) {
            ValidateArchive(path, options, findings);
        } else {
            // Any file that does not start like a zip is taken for a database, with media beside
            // it: "guide/database.db" gives the root "guide".
            ValidateDatabaseFile(path, path.parent_path(), options, findings);
        }
    } catch (const std::exception& e) {
        // Findings recorded before the exception are kept and returned with it.
        findings.Error(platform::FailureText(path.string() + ": ", e));
    }
    return findings;
}

} // namespace guide
