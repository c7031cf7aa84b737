#include "tools/content/ContentChecks.h"

#include "platform/core/TextHelpers.h"
#include "tools/content/MediaCheck.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/RichTextScan.h"

#include <map>
#include <set>

namespace guide {

namespace {

int CountPieces(const std::string& text) {
    int count = 1;
    for (char c : text) {
        count += c == '|';
    }
    return count;
}

int MapCount(const Categories& row) {
    if (platform::IsBlank(row.Map1)) {
        return 0;
    }
    return 1 + !platform::IsBlank(row.Map2) + !platform::IsBlank(row.Map3);
}

// Ids by language; a repeated id is an error and keeps its first row.
template <typename Row>
std::map<std::string, std::map<int, const Row*>> IndexRows(const std::vector<Row>& rows, const char* table,
                                                           Findings& findings) {
    std::map<std::string, std::map<int, const Row*>> index;
    for (const Row& row : rows) {
        if (row.Id == 0) {
            findings.Error(RowName(table, row.Id, row.Language) + ": Id must not be 0");
            continue;
        }
        if (!index[row.Language].emplace(row.Id, &row).second) {
            findings.Error(RowName(table, row.Id, row.Language) +
                           ": the Id is used by two rows of this language");
        }
    }
    return index;
}

template <typename Index>
void CheckLanguagesAgree(const Index& index, const char* table, Findings& findings) {
    std::set<int> all;
    for (const auto& [lang, rows] : index) {
        for (const auto& [id, row] : rows) {
            all.insert(id);
        }
    }
    for (const auto& [lang, rows] : index) {
        for (int id : all) {
            if (!rows.contains(id)) {
                findings.Warning(std::string(table) + " Id " + std::to_string(id) + " has no row in \"" +
                                 lang + "\"; marks and history of it are lost after a language change");
            }
        }
    }
}

} // namespace

void CheckContentRows(const ContentRows& rows, Findings& findings) {
    if (rows.GroupRows.empty()) {
        findings.Error("table \"Groups\" has no rows; the app opens no project without groups");
    }
    if (rows.CategoryRows.empty()) {
        findings.Error("table \"Categories\" has no rows; the app opens no project without categories");
    }
    if (rows.POIRows.empty()) {
        findings.Error("table \"POIs\" has no rows; the app opens no project without POIs");
    }

    auto groups = IndexRows(rows.GroupRows, "Groups", findings);
    auto categories = IndexRows(rows.CategoryRows, "Categories", findings);
    auto pois = IndexRows(rows.POIRows, "POIs", findings);
    CheckLanguagesAgree(groups, "Groups", findings);
    CheckLanguagesAgree(categories, "Categories", findings);
    CheckLanguagesAgree(pois, "POIs", findings);

    for (const Categories& row : rows.CategoryRows) {
        std::string name = RowName("Categories", row.Id, row.Language);
        if (!groups[row.Language].contains(row.GroupId)) {
            findings.Error(name + ": GroupId " + std::to_string(row.GroupId) +
                           " names no group of this language");
        }
        if (platform::IsBlank(row.Map1) && (!platform::IsBlank(row.Map2) || !platform::IsBlank(row.Map3))) {
            findings.Warning(name + ": Map1 is empty, so Map2 and Map3 are never shown");
        }
    }

    std::map<std::string, std::map<std::string, int>> codes;
    std::map<std::string, int> topLevel;
    for (const POIs& row : rows.POIRows) {
        std::string name = RowName("POIs", row.Id, row.Language);
        auto& sameLanguage = pois[row.Language];
        auto category = categories[row.Language].find(row.Category);
        if (category == categories[row.Language].end()) {
            findings.Error(name + ": Category " + std::to_string(row.Category) +
                           " names no category of this language");
        } else {
            int maps = MapCount(*category->second);
            if (maps > 0 && (row.MapIndex < 0 || row.MapIndex >= maps)) {
                findings.Warning(name + ": MapIndex " + std::to_string(row.MapIndex) + " is not one of the " +
                                 std::to_string(maps) + " maps of its category");
            }
            if (row.MapOpenIndex < 0 || row.MapOpenIndex > maps) {
                findings.Warning(name + ": MapOpenIndex " + std::to_string(row.MapOpenIndex) +
                                 " names no map of its category");
            }
        }
        if (row.Parent == 0) {
            ++topLevel[row.Language];
        } else if (row.Parent < 0 || !sameLanguage.contains(row.Parent)) {
            findings.Error(name + ": Parent " + std::to_string(row.Parent) +
                           " names no POI of this language");
        } else {
            // The level of the row: 1 at the top. The walk stops at a loop or a missing parent.
            int level = 1;
            std::set<int> seen{row.Id};
            const POIs* at = &row;
            bool complete = true;
            while (at->Parent != 0) {
                auto parent = sameLanguage.find(at->Parent);
                if (parent == sameLanguage.end()) {
                    complete = false;
                    break;
                }
                if (!seen.insert(at->Parent).second) {
                    findings.Error(name + ": its chain of Parent values loops");
                    complete = false;
                    break;
                }
                at = parent->second;
                ++level;
            }
            if (complete && level > MaxTreeLevels) {
                findings.Error(name + ": it is on level " + std::to_string(level) +
                               " of the POI tree; the app reads six levels and leaves it out");
            }
        }
        if (!row.Codename.empty()) {
            auto [it, added] = codes[row.Language].emplace(row.Codename, row.Id);
            if (!added && it->second != row.Id) {
                findings.Error(name + ": Codename \"" + row.Codename + "\" is also the code of POI " +
                               std::to_string(it->second));
            }
        }
        if (row.MediaFiles.empty() != row.MediaFilesTexts.empty() ||
            CountPieces(row.MediaFiles) != CountPieces(row.MediaFilesTexts)) {
            findings.Warning(name + ": MediaFiles and MediaFilesTexts have different numbers of pieces");
        }
        for (const std::string& problem : ScanRichText(row.Description).Problems) {
            findings.Warning(name + ": Description: " + problem);
        }
    }
    for (const auto& [lang, rowsOfLanguage] : pois) {
        if (!rowsOfLanguage.empty() && topLevel[lang] == 0) {
            findings.Error("POIs (" + lang + "): no POI has Parent 0, so the app reads no POI list");
        }
    }
}

void CheckContentMedia(const ContentRows& rows, const std::filesystem::path& root, Findings& findings) {
    std::map<std::string, std::optional<std::string>> checked;
    for (const MediaReference& reference : CollectMediaReferences(rows)) {
        if (!IsProjectRelativePath(reference.Path)) {
            if (checked.emplace(reference.Path, "").second) {
                findings.Error(reference.Where + ": \"" + reference.Path +
                               "\" is not a path inside the project directory");
            }
            continue;
        }
        auto [it, fresh] = checked.try_emplace(reference.Path);
        if (!fresh) {
            continue;
        }
        it->second = CheckMediaFile(root / reference.Path, reference.Kind);
        if (it->second) {
            findings.Error(reference.Where + ": media file \"" + reference.Path + "\": " + *it->second);
        }
    }
}

} // namespace guide
