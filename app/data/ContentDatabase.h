#pragma once

#include "app/data/CategoryDataRow.h"
#include "app/data/POIDataRow.h"
#include "app/settings/ProjectData.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace platform {
class SqliteDatabase;
}

namespace guide {

// A project's content file ("database.db" in the project's data directory), opened read-only
// and read into groups, categories and the POI tree of one language.
class ContentDatabase {
public:
    // Called exactly once, before the constructor returns; loaded tells whether the file opened.
    using Callback = std::function<void(bool loaded, ContentDatabase& database)>;

    ContentDatabase(const ProjectData& project, const Callback& callback);
    ~ContentDatabase();
    ContentDatabase(const ContentDatabase&) = delete;
    ContentDatabase& operator=(const ContentDatabase&) = delete;

    // The full path of the project's content file; empty (and logged) on failure.
    static std::string GetPath(const ProjectData& project);

    // False without a connection, and when any of the three tables is missing, empty or unreadable.
    bool HasAnyValidData();
    // Whether each of "Groups", "Categories" and "POIs" has a row; fails when one is missing.
    static bool HoldsContent(platform::SqliteDatabase& db);

    // The "Groups" rows of the language, in database order; only Id and Name are filled.
    CategoryList GetGroups(const std::string& lang);
    // The "Categories" rows of the language, in database order; Language stays empty.
    CategoryList GetCategories(const std::string& lang);
    // The POIs of the language in ascending Sequence: a flat list when no row names a parent,
    // otherwise the tree below the top level (null when there is no top level). A row with a
    // NULL MediaFiles, MediaFilesTexts or Codename is left out with a warning naming its id.
    POIList GetPOIs(const std::string& lang);

    // The sizes of what GetGroups, GetCategories and GetPOIs return for the language, from
    // queries that read no row's texts: All counts every POI of the tree, TopLevel those on
    // its top level. They fail like the queries they stand for when a table is missing.
    struct POICounts {
        size_t All = 0;
        size_t TopLevel = 0;
    };
    size_t CountGroups(const std::string& lang);
    size_t CountCategories(const std::string& lang);
    POICounts CountPOIs(const std::string& lang);

    // The level of the tree whose rows name parent as their Parent, at depth step (0 is the
    // top level; deeper than 5 gives null). Null when the level has no row. Each row object is
    // placed at most once, so repeated ids cannot make the tree contain itself.
    static POIList POIRecursionCreator(const std::vector<std::shared_ptr<POIDataRow>>& input, int parent,
                                       int step);

    // The POI with this visitor-facing code among the top level and the children of rows that
    // list them; a code with a leading "0" is tried once more without it. Null when not found.
    static std::shared_ptr<POIDataRow> searchPOI(const std::string& codename, const POIList& poiList);
    // The POI with this id, searched like searchPOI; null for id 0 or when not found.
    static std::shared_ptr<POIDataRow> searchPOIById(int poiID, const POIList& poiList);

    // Closes the connection; failures are ignored.
    void Close();
    bool IsOpen() const { return conn != nullptr; }

    std::unique_ptr<platform::SqliteDatabase> conn;

private:
    // The open connection; fails, naming the operation, when there is none.
    platform::SqliteDatabase& Connection(const char* operation);
};

} // namespace guide
