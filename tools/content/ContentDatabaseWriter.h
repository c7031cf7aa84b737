#pragma once

#include "tools/content/ContentRows.h"

#include <filesystem>
#include <memory>

namespace guide {

// Writes a new content file (replacing one at the path) with the three tables, row by row as
// the rows come. The rows of each language are kept together in the file, so the app reading
// one language touches a third of it; the indexes come last. Nothing is committed before
// Finish(): a writer destroyed without it leaves an unfinished file that is not to be used.
class ContentDatabaseWriter : public ContentRowSink {
public:
    explicit ContentDatabaseWriter(const std::filesystem::path& file);
    ~ContentDatabaseWriter() override;

    void AddGroup(const Groups& row) override;
    void AddCategory(const Categories& row) override;
    void AddPOI(const POIs& row) override;

    // Writes the indexes, commits and closes the file.
    void Finish();

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace guide
