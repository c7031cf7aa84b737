#include "tools/content/ContentArchiveBuilder.h"

#include "platform/core/FailureText.h"
#include "platform/storage/ZipWriter.h"
#include "tools/content/ContentDatabaseWriter.h"
#include "tools/content/ContentValidator.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/TempDirectory.h"

#include <set>

namespace guide {

namespace fs = std::filesystem;

Findings BuildContentArchive(const fs::path& source, const fs::path& archive, BuildMode mode) {
    Findings findings;
    try {
        // One pass over the source: each row is checked and written as it is read.
        TempDirectory temp;
        const fs::path database = temp.Path() / "database.db";
        std::optional<std::vector<MediaReference>> media;
        {
            ContentDatabaseWriter writer(database);
            media = CheckSourceFolder(source, findings, &writer);
            if (!media || (findings.HasErrors() && mode == BuildMode::Checked)) {
                return findings;
            }
            writer.Finish();
        }

        std::set<std::string> files;
        for (const MediaReference& reference : *media) {
            std::error_code ec;
            if (IsProjectRelativePath(reference.Path) && fs::is_regular_file(source / reference.Path, ec)) {
                files.insert(reference.Path);
            }
        }
        if (archive.has_parent_path()) {
            fs::create_directories(archive.parent_path());
        }
        platform::ZipWriter writer(archive);
        writer.AddFileFrom("database.db", database, platform::ZipCompression::Deflate);
        for (const std::string& path : files) {
            writer.AddFileFrom(path, source / path, platform::ZipWriter::CompressionFor(path));
        }
        writer.Close();
    } catch (const std::exception& e) {
        findings.Error(platform::FailureText("building " + archive.string() + " failed: ", e));
    }
    return findings;
}

} // namespace guide
