#pragma once

#include "tools/content/Findings.h"

#include <map>
#include <string>
#include <string_view>
#include <utility>

namespace guide {

enum class RowTable { Groups, Categories, POIs };

// "POI 5", "category 3", "group 1": how findings name an item, whatever it was read from.
std::string ItemName(RowTable table, int id);

// Where the checks of rows say a problem is: for a database, its table, row and column; for a
// source folder, the JSON pointer of the item's field in content.json.
class RowPlaces {
public:
    virtual ~RowPlaces() = default;
    // The place of a row's column (the database's column name); an empty column names the row.
    virtual FindingPlace Of(RowTable table, int id, std::string_view column) const = 0;
    // The place of a whole table.
    virtual FindingPlace OfTable(RowTable table) const = 0;
    // Rows made from a source: its reader has reported missing and repeated fields already, and
    // every item has a row in every language.
    virtual bool FromSource() const { return false; }
};

class DatabasePlaces : public RowPlaces {
public:
    explicit DatabasePlaces(std::string file) : file_(std::move(file)) {}
    FindingPlace Of(RowTable table, int id, std::string_view column) const override;
    FindingPlace OfTable(RowTable table) const override;

private:
    std::string file_;
};

// The JSON pointers of a source's items, recorded while it is read.
using SourcePointers = std::map<std::pair<RowTable, int>, std::string>;

class SourcePlaces : public RowPlaces {
public:
    SourcePlaces(std::string file, const SourcePointers& pointers)
        : file_(std::move(file)), pointers_(pointers) {}
    FindingPlace Of(RowTable table, int id, std::string_view column) const override;
    FindingPlace OfTable(RowTable table) const override;
    bool FromSource() const override { return true; }

    // The field of content.json that a database column comes from ("Codename" -> "code").
    static std::string SourceField(RowTable table, std::string_view column);

private:
    std::string file_;
    const SourcePointers& pointers_;
};

} // namespace guide
