#pragma once

#include "app/data/Categories.h"
#include "app/data/Groups.h"
#include "app/data/POIs.h"

#include <string>
#include <vector>

namespace guide {

// Takes the rows of a content file one at a time (one per item and language), in the order
// they are read: a source folder's rows as they are parsed, a database's table by table. Rows
// pass through and are not kept, so a site of any size costs the memory of one item.
class ContentRowSink {
public:
    virtual ~ContentRowSink() = default;
    virtual void AddGroup(const Groups& row) = 0;
    virtual void AddCategory(const Categories& row) = 0;
    virtual void AddPOI(const POIs& row) = 0;
};

// Rows kept in memory, for the few users that look at all of them at once (the preview of a built
// archive, tests).
struct ContentRowList : ContentRowSink {
    std::vector<Groups> GroupRows;
    std::vector<Categories> CategoryRows;
    std::vector<POIs> POIRows;

    void AddGroup(const Groups& row) override { GroupRows.push_back(row); }
    void AddCategory(const Categories& row) override { CategoryRows.push_back(row); }
    void AddPOI(const POIs& row) override { POIRows.push_back(row); }
};

} // namespace guide
