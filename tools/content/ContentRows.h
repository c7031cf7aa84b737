#pragma once

#include "app/data/Categories.h"
#include "app/data/Groups.h"
#include "app/data/POIs.h"

#include <string>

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

// How the checks name a row in what they report: "POIs Id 5 (hu)".
std::string RowName(const std::string& table, int id, const std::string& lang);

} // namespace guide
