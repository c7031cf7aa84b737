#pragma once

#include "app/data/ContentDatabase.h"
#include "tools/content/TempDirectory.h"
#include "tools/content/ToolPlatform.h"

#include <filesystem>
#include <memory>

namespace guide {

// Opens a content file at any path with the app's own ContentDatabase. The app finds a
// project's file by the project's id below its data directory, so the file is linked into
// a temporary data directory as project 1's content.
class ContentReader {
public:
    explicit ContentReader(const std::filesystem::path& file);

    bool Loaded() const { return loaded_; }
    ContentDatabase& Database() { return *database_; }

private:
    TempDirectory data_;
    ToolPlatform platform_;
    ProjectData project_;
    std::unique_ptr<ContentDatabase> database_;
    bool loaded_ = false;
};

} // namespace guide
