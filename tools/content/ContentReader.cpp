/*
 * Places a content file where the app looks for project 1 and opens it there.
 */
#include "tools/content/ContentReader.h"

#include "platform/core/Failure.h"

namespace guide {

namespace fs = std::filesystem;

ContentReader::ContentReader(const fs::path& file) : platform_(GUIDE_DEFAULT_APP_ID, data_.Path(), {}) {
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) {
        throw platform::Failure("no content file at " + file.string());
    }
    project_.Id = 1;
    project_.Active = true;
    // The directory name has to match project_.Id.
    const fs::path linked = data_.Path() / "1" / "database.db";
    fs::create_directories(linked.parent_path());
    // An absolute target is needed, as a relative one would be resolved from the link's own
    // directory. Where linking fails, the file is copied.
    fs::create_symlink(fs::absolute(file), linked, ec);
    if (ec) {
        fs::copy_file(file, linked, ec);
        if (ec) {
            throw platform::Failure("cannot open " + file.string() + ": " + ec.message());
        }
    }
    database_ = std::make_unique<ContentDatabase>(
        project_, [this](bool loaded, ContentDatabase&) { loaded_ = loaded; });
}

} // namespace guide
