#include "tools/content/ContentValidator.h"

#include "app/data/Archive.h"
#include "platform/core/FailureText.h"
#include "platform/storage/ZipReader.h"
#include "tools/content/ContentChecks.h"
#include "tools/content/ContentDatabaseReader.h"
#include "tools/content/ContentSource.h"
#include "tools/content/MediaCheck.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/TempDirectory.h"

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
void ValidateArchive(const fs::path& file, Findings& findings) {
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
    for (const std::string& line : plan.Skipped) {
        findings.Error(where + "unpacking: " + line);
    }
    std::map<std::string, std::int64_t> entries;
    std::set<std::int64_t> damaged;
    for (const ArchivePlan::File& entry : plan.Files) {
        entries[entry.Path] = entry.Index;
    }
    std::vector<std::int64_t> all = plan.Superseded;
    for (const auto& [path, index] : entries) {
        all.push_back(index);
    }
    for (std::int64_t index : all) {
        try {
            reader->ReadChunks(index, [](std::span<const std::uint8_t>) {});
        } catch (const std::exception& e) {
            findings.Error(platform::FailureText(where + "the app cannot unpack it: ", e));
            damaged.insert(index);
        }
    }
    TempDirectory temp;
    // Writes one entry to the temporary folder; the caller removes it before the next.
    auto extract = [&](const std::string& path) -> std::optional<fs::path> {
        auto found = entries.find(path);
        if (found == entries.end() || damaged.contains(found->second)) {
            return std::nullopt;
        }
        fs::path target = temp.Path() / ("entry" + fs::path(path).extension().string());
        reader->ExtractTo(found->second, target);
        return target;
    };
    ContentChecker checker;
    if (auto database = extract("database.db")) {
        const bool read = ReadContentDatabase(*database, findings, checker);
        fs::remove(*database);
        if (!read) {
            return;
        }
    } else {
        if (!entries.contains("database.db")) {
            findings.Error(where + "it holds no database.db the app would install");
        }
        return;
    }
    checker.Finish(findings);
    CheckContentMedia(
        checker.Media(),
        [&](const std::string& path, MediaKind kind) -> std::optional<std::string> {
            if (!entries.contains(path)) {
                return std::string("missing");
            }
            auto media = extract(path);
            if (!media) {
                return std::string("damaged in the archive");
            }
            auto problem = CheckMediaFile(*media, kind);
            fs::remove(*media);
            return problem;
        },
        findings);
}

// Passes each row to the checks and to a second receiver.
class BothSinks : public ContentRowSink {
public:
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

void WarnUnusedFiles(const fs::path& folder, const std::vector<MediaReference>& media, Findings& findings) {
    std::set<std::string> used;
    for (const MediaReference& reference : media) {
        used.insert(reference.Path);
    }
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        if (!it->is_regular_file()) {
            continue;
        }
        std::string relative = fs::relative(it->path(), folder).generic_string();
        if (relative != "content.json" && !relative.starts_with(".") && !used.contains(relative)) {
            findings.Warning("\"" + relative + "\" is named by no row and is left out of the archive");
        }
    }
}

bool LooksLikeZip(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    char magic[4] = {};
    in.read(magic, 4);
    return in.gcount() == 4 && magic[0] == 'P' && magic[1] == 'K' &&
           ((magic[2] == 3 && magic[3] == 4) || (magic[2] == 5 && magic[3] == 6));
}

void ValidateDatabaseFile(const fs::path& file, const fs::path& root, Findings& findings) {
    ContentChecker checker;
    if (!ReadContentDatabase(file, findings, checker)) {
        return;
    }
    checker.Finish(findings);
    CheckContentMedia(checker.Media(), root, findings);
}

std::optional<std::vector<MediaReference>> CheckSourceFolder(const fs::path& folder, Findings& findings,
                                                             ContentRowSink* rows) {
    ContentChecker checker;
    BothSinks both(checker, rows);
    if (!ReadContentSource(folder, findings, both)) {
        return std::nullopt;
    }
    checker.Finish(findings);
    CheckContentMedia(checker.Media(), folder, findings);
    WarnUnusedFiles(folder, checker.Media(), findings);
    return checker.Media();
}

void ValidateSourceFolder(const fs::path& folder, Findings& findings) {
    CheckSourceFolder(folder, findings, nullptr);
}

Findings ValidateContent(const fs::path& path) {
    Findings findings;
    std::error_code ec;
    try {
        if (fs::is_directory(path, ec)) {
            if (fs::exists(path / "content.json", ec)) {
                ValidateSourceFolder(path, findings);
            } else if (fs::exists(path / "database.db", ec)) {
                ValidateDatabaseFile(path / "database.db", path, findings);
            } else {
                findings.Error(path.string() + " holds neither content.json nor database.db");
            }
        } else if (!fs::exists(path, ec)) {
            findings.Error(path.string() + " does not exist");
        } else if (LooksLikeZip(path)) {
            ValidateArchive(path, findings);
        } else {
            ValidateDatabaseFile(path, path.parent_path(), findings);
        }
    } catch (const std::exception& e) {
        findings.Error(platform::FailureText(path.string() + ": ", e));
    }
    return findings;
}

} // namespace guide
