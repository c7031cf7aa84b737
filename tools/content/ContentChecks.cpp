#include "tools/content/ContentChecks.h"

#include "platform/core/TextHelpers.h"
#include "tools/content/MediaCheck.h"
#include "tools/content/MediaReferences.h"
#include "tools/content/RichTextScan.h"

#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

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

// The level of each POI in the tree (1 at the top), each worked out once: the walk up a chain
// stops at the first row whose level is known, so deep chains cost their length, not its square.
class TreeLevels {
public:
    static constexpr int Loops = -1;  // the chain of Parent values comes back to itself
    static constexpr int Broken = -2; // it reaches a Parent that names no row

    explicit TreeLevels(const std::map<int, const POIs*>& rows) : rows_(rows) {}

    int Of(int id) {
        std::vector<int> path;
        std::unordered_set<int> onPath;
        int above = 0; // the level of the row above the path's last one
        for (int at = id;;) {
            if (auto known = levels_.find(at); known != levels_.end()) {
                above = known->second;
                break;
            }
            if (!onPath.insert(at).second) {
                above = Loops;
                break;
            }
            path.push_back(at);
            const int parent = rows_.at(at)->Parent;
            if (parent == 0) {
                break;
            }
            if (!rows_.contains(parent)) {
                above = Broken;
                break;
            }
            at = parent;
        }
        for (auto it = path.rbegin(); it != path.rend(); ++it) {
            if (above >= 0) {
                ++above;
            }
            levels_[*it] = above;
        }
        return levels_.at(id);
    }

private:
    const std::map<int, const POIs*>& rows_;
    std::unordered_map<int, int> levels_;
};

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
    std::map<std::string, TreeLevels> levels;
    for (const auto& [lang, rowsOfLanguage] : pois) {
        levels.emplace(lang, TreeLevels(rowsOfLanguage));
    }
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
            const int level = levels.at(row.Language).Of(row.Id);
            if (level == TreeLevels::Loops) {
                findings.Error(name + ": its chain of Parent values loops");
            } else if (level > MaxTreeLevels) {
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

void CheckContentMedia(const ContentRows& rows, const MediaFileCheck& check, Findings& findings) {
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
        it->second = check(reference.Path, reference.Kind);
        if (it->second) {
            findings.Error(reference.Where + ": media file \"" + reference.Path + "\": " + *it->second);
        }
    }
}

void CheckContentMedia(const ContentRows& rows, const std::filesystem::path& root, Findings& findings) {
    CheckContentMedia(
        rows, [&](const std::string& path, MediaKind kind) { return CheckMediaFile(root / path, kind); },
        findings);
}

} // namespace guide
