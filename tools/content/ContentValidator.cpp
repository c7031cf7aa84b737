#include "tools/content/ContentValidator.h"

#include "app/data/Archive.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "tools/content/ContentChecks.h"
#include "tools/content/ContentDatabaseReader.h"
#include "tools/content/ContentDatabaseWriter.h"
#include "tools/content/ContentSource.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/TempDirectory.h"

#include <fstream>
#include <iterator>
#include <set>

namespace guide {

namespace fs = std::filesystem;

namespace {

void ValidateArchive(const fs::path& file, Findings& findings) {
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    TempDirectory unpacked;
    platform::LogCapture log;
    try {
        Archive::Decompress(&bytes, unpacked.Path().string());
    } catch (const std::exception& e) {
        findings.Error(platform::FailureText(file.string() + ": the app cannot unpack it: ", e));
        return;
    }
    for (const platform::LogLine& line : log.Lines()) {
        if (line.Level == platform::LogLevel::Error) {
            findings.Error(file.string() + ": unpacking: " + line.Text);
        }
    }
    ValidateDatabaseFile(unpacked.Path() / "database.db", unpacked.Path(), findings);
}

} // namespace

void WarnUnusedFiles(const fs::path& folder, const ContentRows& rows, Findings& findings) {
    std::set<std::string> used;
    for (const MediaReference& reference : CollectMediaReferences(rows)) {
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
    std::optional<ContentRows> rows = ReadContentDatabase(file, findings);
    if (!rows) {
        return;
    }
    CheckContentRows(*rows, findings);
    CheckContentMedia(*rows, root, findings);
}

void ValidateSourceFolder(const fs::path& folder, Findings& findings) {
    std::optional<ContentSource> source = ReadContentSource(folder, findings);
    if (!source) {
        return;
    }
    TempDirectory temp;
    const fs::path database = temp.Path() / "database.db";
    WriteContentDatabase(database, source->Rows);
    ValidateDatabaseFile(database, folder, findings);
    WarnUnusedFiles(folder, source->Rows, findings);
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
