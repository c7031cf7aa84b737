/*
 * Turns a content source folder into one packed archive. Rows run from CheckSourceFolder through
 * CountingRows into the ContentDatabaseWriter, so the counts in the summary are those of the rows
 * handed on. The finished database goes into the zip first and the media follow, as the files
 * DerivedMedia names for them. Problems are collected in Findings, and in Checked mode an error
 * ends the build before the archive is opened.
 */
#include "tools/content/ContentArchiveBuilder.h"

#include "platform/core/FailureText.h"
#include "platform/storage/ZipReader.h"
#include "platform/storage/ZipWriter.h"
#include "tools/content/ContentDatabaseWriter.h"
#include "tools/content/ContentValidator.h"
#include "tools/content/DerivedMedia.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/TempDirectory.h"

#include <map>
#include <optional>

namespace guide {

namespace fs = std::filesystem;

namespace {

// Counts the rows of each language as they pass on to the database.
class CountingRows : public ContentRowSink {
public:
    // Keeps a reference, so the next sink has to live as long as rows are added.
    explicit CountingRows(ContentRowSink& next) : next_(next) {}
    void AddGroup(const Groups& row) override {
        ++counts_[row.Language].Groups;
        next_.AddGroup(row);
    }
    void AddCategory(const Categories& row) override {
        ++counts_[row.Language].Categories;
        next_.AddCategory(row);
    }
    void AddPOI(const POIs& row) override {
        ++counts_[row.Language].POIs;
        next_.AddPOI(row);
    }
    // A language without a counted row gets zeros and is not added to the map.
    BuildSummary::Counts Of(const std::string& language) const {
        auto found = counts_.find(language);
        return found == counts_.end() ? BuildSummary::Counts{} : found->second;
    }

private:
    ContentRowSink& next_;
    std::map<std::string, BuildSummary::Counts> counts_;
};

// The picture's Use counts for pictures alone; other kinds of media become Other whatever it says.
DerivedMedia::Use UseOf(const MediaReference& reference) {
    if (reference.Kind != MediaKind::Picture) {
        return DerivedMedia::Use::Other;
    }
    switch (reference.Use) {
    case PictureUse::Thumbnail:
        return DerivedMedia::Use::Thumbnail;
    case PictureUse::Map:
        return DerivedMedia::Use::Map;
    case PictureUse::Picture:
        break;
    }
    return DerivedMedia::Use::Picture;
}

} // namespace

Findings BuildContentArchive(const fs::path& source, const fs::path& archive, BuildMode mode,
                             BuildSummary* summary, const std::string& appId) {
    Findings findings;
    try {
        // One pass over the source: each row is checked and written as it is read.
        TempDirectory temp;
        const fs::path database = temp.Path() / "database.db";
        std::optional<SourceCheck> checked;
        // Outlives the writer it passes rows to, so after the block below its counts may be read
        // but no row added.
        std::optional<CountingRows> counted;
        {
            ContentDatabaseWriter writer(database);
            counted.emplace(writer);
            checked = CheckSourceFolder(source, {appId}, findings, &*counted);
            // Without a check result there is nothing to pack, so this ends a forced build too.
            if (!checked || (findings.HasErrors() && mode == BuildMode::Checked)) {
                return findings;
            }
            // The database must be complete, and its writer gone at the end of the block, before
            // the file is packed.
            writer.Finish();
        }

        DerivedMedia derived(source, temp.Path());
        if (archive.has_parent_path()) {
            fs::create_directories(archive.parent_path());
        }
        platform::ZipWriter writer(archive);
        writer.AddFileFrom("database.db", database, platform::ZipCompression::Deflate);
        // Each file once, in path order, made for its largest use.
        std::map<std::string, DerivedMedia::Use> media;
        for (const MediaReference& reference : checked->Media) {
            if (IsProjectRelativePath(reference.Path)) {
                // emplace keeps the use of the first reference to a path and ignores later ones.
                media.emplace(reference.Path, UseOf(reference));
            }
        }
        for (const auto& [path, use] : media) {
            // No file for a path means no entry, and the build goes on with the next.
            if (std::optional<fs::path> file = derived.FileFor(path, use)) {
                writer.AddFileFrom(path, *file, platform::ZipWriter::CompressionFor(path));
            }
        }
        // Size and entry count are read back from the file below, so it has to be closed first.
        writer.Close();
        if (summary) {
            summary->Written = true;
            summary->ThumbnailsMade = derived.ThumbnailsMade();
            summary->PicturesScaled = derived.PicturesScaled();
            summary->Archive = archive;
            summary->Bytes = fs::file_size(archive);
            summary->Entries = static_cast<int>(platform::ZipReader(archive).EntryCount());
            for (const std::string& language : checked->Languages) {
                summary->Languages.emplace_back(language, counted->Of(language));
            }
        }
    } catch (const std::exception& e) {
        // An exception becomes one more error in the list, so the caller has a single place to
        // look.
        findings.Error(platform::FailureText("building " + archive.string() + " failed: ", e));
    }
    return findings;
}

} // namespace guide
