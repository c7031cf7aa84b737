/*
 * Extracts content archives into a staging folder, then swaps them into the project directory
 * together with a version record. AddFile and AddBytes fill the same stage, and Commit checks the
 * staged database.db before anything moves. The version travels with the commit as a text note,
 * which RecordVersion turns back into a preference. The constructor and Recover hand over that
 * same function, so a swap completed after a crash records its version as well.
 */
#include "app/data/ContentInstall.h"

#include "app/data/Archive.h"
#include "app/data/ContentDatabase.h"
#include "platform/core/Failure.h"
#include "platform/core/Platform.h"
#include "platform/storage/SqliteDatabase.h"

namespace guide {

namespace fs = std::filesystem;

namespace {

// The note of a commit: the record's key and the version, one per line.
std::string Note(const std::string& key, int version) {
    // The key must not contain a newline, because RecordVersion splits the note at the first one.
    return key + "\n" + std::to_string(version);
}

void RecordVersion(const std::string& note) {
    auto newline = note.find('\n');
    if (newline == std::string::npos || newline == 0) {
        return;
    }
    int version = 0;
    try {
        version = std::stoi(note.substr(newline + 1));
    } catch (const std::exception&) {
        return;
    }
    platform::Preferences& prefs = platform::Platform::Current().Prefs();
    prefs.SetInt(note.substr(0, newline), version);
    prefs.Save();
}

void CheckStagedDatabase(const fs::path& file, ContentInstall::DatabaseCheck check) {
    std::error_code ec;
    if (!fs::exists(file, ec)) {
        if (check == ContentInstall::DatabaseCheck::HoldsContent) {
            throw platform::Failure("The content has no database.db");
        }
        return;
    }
    try {
        // The connection lives only inside this block, so it is gone before Commit moves the
        // files.
        platform::SqliteDatabase db(file, platform::SqliteOpenMode::ReadOnly);
        auto verdict = db.Prepare("PRAGMA quick_check");
        // SQLite answers quick_check on a sound file with the single row "ok"; other text
        // describes damage.
        if (!verdict.Step() || verdict.GetText(0) != "ok") {
            throw platform::Failure("it is damaged");
        }
        if (check == ContentInstall::DatabaseCheck::HoldsContent && !ContentDatabase::HoldsContent(db)) {
            throw platform::Failure("it holds no groups, categories or POIs");
        }
    } catch (const std::exception& e) {
        throw platform::Failure(std::string("The new database.db cannot be used: ") + e.what());
    }
}

} // namespace

ContentInstall::ContentInstall(const fs::path& projectDir, std::string versionKey)
    : versionKey_(std::move(versionKey)), stage_(projectDir, RecordVersion) {}

void ContentInstall::AddFile(const std::string& archive) {
    Archive::Extract(archive, stage_);
}

void ContentInstall::AddBytes(std::span<const std::uint8_t> archive) {
    Archive::Extract(archive, stage_);
}

void ContentInstall::Commit(int version, DatabaseCheck check) {
    CheckStagedDatabase(stage_.Staging() / "database.db", check);
    stage_.Commit(Note(versionKey_, version));
}

void ContentInstall::Recover(const fs::path& projectDir) {
    platform::StagedDirectory::Recover(projectDir, RecordVersion);
}

} // namespace guide
