#include "tools/content/ContentArchiveBuilder.h"

#include "platform/core/FailureText.h"
#include "platform/storage/ZipWriter.h"
#include "tools/content/ContentDatabaseWriter.h"
#include "tools/content/ContentSource.h"
#include "tools/content/ContentValidator.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/TempDirectory.h"

#include <set>

namespace guide {

namespace fs = std::filesystem;

Findings BuildContentArchive(const fs::path& source, const fs::path& archive, BuildMode mode) {
    Findings findings;
    try {
        std::optional<ContentSource> content = ReadContentSource(source, findings);
        if (!content) {
            return findings;
        }
        TempDirectory temp;
        const fs::path database = temp.Path() / "database.db";
        WriteContentDatabase(database, content->Rows);
        ValidateDatabaseFile(database, source, findings);
        WarnUnusedFiles(source, content->Rows, findings);
        if (findings.HasErrors() && mode == BuildMode::Checked) {
            return findings;
        }

        std::set<std::string> media;
        for (const MediaReference& reference : CollectMediaReferences(content->Rows)) {
            std::error_code ec;
            if (IsProjectRelativePath(reference.Path) && fs::is_regular_file(source / reference.Path, ec)) {
                media.insert(reference.Path);
            }
        }
        if (archive.has_parent_path()) {
            fs::create_directories(archive.parent_path());
        }
        platform::ZipWriter writer(archive);
        writer.AddFileFrom("database.db", database, platform::ZipCompression::Deflate);
        for (const std::string& path : media) {
            writer.AddFileFrom(path, source / path, platform::ZipWriter::CompressionFor(path));
        }
        writer.Close();
    } catch (const std::exception& e) {
        findings.Error(platform::FailureText("building " + archive.string() + " failed: ", e));
    }
    return findings;
}

} // namespace guide
