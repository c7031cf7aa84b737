/*
 * Finds mistakes in guide content, both in the rows of groups, categories and POIs and in the
 * media files they name. ContentChecker takes the rows one at a time, notes what a single row
 * shows and keeps ids and references in tables per language; Finish then resolves the references,
 * which needs all rows. CheckContentMedia and its parallel form take a list of media references,
 * run the given file check on them and leave the findings to ReportMedia. RowPlaces says where a
 * finding belongs and whether the rows come from a source, whose reader has already reported some
 * mistakes.
 */
#include "tools/content/ContentChecks.h"

#include "platform/core/TextHelpers.h"
#include "tools/content/DescriptionCut.h"
#include "tools/content/MediaCheck.h"
#include "tools/content/PhonePictures.h"
#include "tools/content/RichTextScan.h"
#include "tools/content/SizeText.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <iterator>
#include <map>
#include <optional>
#include <set>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <unordered_set>

namespace guide {

namespace {

// One more than the separators: "a|b|c" gives 3. An empty text gives 1 as well, so a caller that
// cares has to test for it.
int CountPieces(const std::string& text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '|'));
}

// A blank first map makes the count 0 whatever the others hold. Otherwise each later map that is
// filled adds one, so Map1 and Map2 give 2.
int MapCount(const Categories& row) {
    if (platform::IsBlank(row.Map1)) {
        return 0;
    }
    return 1 + !platform::IsBlank(row.Map2) + !platform::IsBlank(row.Map3);
}

// The number a marker and a list entry show for a code: a one-digit number gets a leading "0".
std::string ShownCode(const std::string& code) {
    // "7" becomes "07", while "12", "A" and "07" stay as they are; "7" and "07" therefore look the
    // same to a visitor.
    return code.size() == 1 && code[0] >= '0' && code[0] <= '9' ? "0" + code : code;
}

// What a POI's chain of parents comes to: its level (1 at the top), or one of these.
constexpr int Unknown = 0, Loops = -1, Broken = -2, Walking = -3;

// Level starts as Unknown and is filled in by LevelOf, which also uses it to mark the POIs of the
// walk in progress.
struct PoiNode {
    int Parent = 0;
    int Level = Unknown;
};
using PoiNodes = std::unordered_map<int, PoiNode>;

// The level of the POI with this id, following first rows of each id; every POI on the way
// keeps its answer, so the whole check is linear in the number of rows.
int LevelOf(PoiNodes& nodes, int id) {
    // Walks up to the top, a known level or a dead end, then hands the answer back down. With 3
    // under 2, 2 under 1 and 1 at the top, the path is 3, 2, 1 and the answer 0; on the way back 1
    // gets level 1, 2 gets 2 and 3 gets 3.
    std::vector<PoiNode*> path;
    int answer = Broken;
    for (int at = id;;) {
        auto found = nodes.find(at);
        if (found == nodes.end()) {
            // A parent id without a row: the POIs that led here all become Broken.
            answer = Broken;
            break;
        }
        PoiNode& node = found->second;
        // Walking is set during this call and replaced before it returns, so meeting it means the
        // walk has come back to a POI it already passed.
        if (node.Level == Walking) {
            answer = Loops;
            break;
        }
        // Settled by an earlier call, whether as a level, a loop or a broken chain; the walk need
        // not go further.
        if (node.Level != Unknown) {
            answer = node.Level;
            break;
        }
        node.Level = Walking;
        // The pointers stay valid because nothing is added to or removed from the map during the
        // walk.
        path.push_back(&node);
        if (node.Parent == 0) {
            // 0 is the level above the top one, so this POI comes out at 1 below.
            answer = 0;
            break;
        }
        if (node.Parent < 0) {
            answer = Broken;
            break;
        }
        at = node.Parent;
    }
    // From the topmost POI down, a level grows by one at each step, while Loops and Broken are
    // negative and pass on unchanged.
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        answer = answer >= 0 ? answer + 1 : answer;
        (*it)->Level = answer;
    }
    // The path is empty when the id has no row or was settled before; the answer then already is
    // the result.
    return path.empty() ? answer : path.front()->Level;
}

// Up to ten of the ids, for a hint.
template <typename Ids> std::string SomeIds(const Ids& ids) {
    // The ids come from unordered containers, so they are sorted to give the same hint each time.
    // The containers hold either plain ids or pairs with the id first.
    std::vector<int> sorted;
    for (const auto& entry : ids) {
        if constexpr (std::is_same_v<std::decay_t<decltype(entry)>, int>) {
            sorted.push_back(entry);
        } else {
            sorted.push_back(entry.first);
        }
    }
    std::sort(sorted.begin(), sorted.end());
    std::string text;
    for (size_t i = 0; i < sorted.size() && i < 10; ++i) {
        text += (i ? ", " : "") + std::to_string(sorted[i]);
    }
    if (sorted.size() > 10) {
        text += ", ...";
    }
    return text.empty() ? "(none)" : text;
}

} // namespace

// All that is remembered between the first row and Finish. The vectors per language share one
// index, which Language hands out, and hold one element for each entry of Languages.
struct ContentChecker::State {
    explicit State(const RowPlaces& places) : Places(places) {}

    const RowPlaces& Places;
    // Languages by first appearance; the per-language tables below are indexed alike.
    std::vector<std::string> Languages;
    // Language code to its position in Languages.
    std::unordered_map<std::string, uint32_t> LanguageIndex;

    size_t GroupRows = 0, CategoryRows = 0, POIRows = 0;
    std::vector<std::unordered_set<int>> GroupIds;
    std::vector<std::unordered_map<int, int>> CategoryMaps; // id -> maps of its first row
    std::vector<PoiNodes> Pois;                             // id -> parent of its first row
    // The number a code is shown as -> the POI and the code as written.
    std::vector<std::unordered_map<std::string, std::pair<int, std::string>>> Codes;
    // Rows with parent 0 in each language, counted whether or not the id is a repeat.
    std::vector<size_t> TopLevel;

    // The references that can only be checked once every row is there, in row order.
    struct CategoryReference {
        int Id;
        uint32_t Language;
        int GroupId;
    };
    struct PoiReference {
        int Id;
        uint32_t Language;
        int Category, MapIndex, MapOpenIndex, Parent;
    };
    std::vector<CategoryReference> CategoryReferences;
    std::vector<PoiReference> PoiReferences;

    // Held back so that Finish can put the findings about whole tables in front of them.
    Findings RowFindings; // what single rows showed, in row order
    MediaReferenceList Media;
    std::vector<CategoryMapSet> MapSets;

    uint32_t Language(const std::string& lang) {
        // The size is taken before the new language is added, so it is the index the language is
        // about to get: the first one is 0, the next 1.
        auto [it, added] = LanguageIndex.emplace(lang, static_cast<uint32_t>(Languages.size()));
        if (added) {
            // Every table grows together with Languages. A new table per language needs its line
            // here, or the index would run past its end.
            Languages.push_back(lang);
            GroupIds.emplace_back();
            CategoryMaps.emplace_back();
            Pois.emplace_back();
            Codes.emplace_back();
            TopLevel.push_back(0);
        }
        return it->second;
    }

    void Add(FindingLevel level, RowTable table, int id, std::string_view column, std::string text,
             std::string hint, const std::string& lang) {
        RowFindings.Add(level, Places.Of(table, id, column), std::move(text), std::move(hint), lang);
    }

    // A repeated id is an error and keeps its first row; false for id 0 and repeats. A source's
    // reader has reported both already and passes no such rows.
    template <typename Insert> bool IndexId(RowTable table, int id, const std::string& lang, Insert insert) {
        // An id of 0 never reaches a table, so a later reference to 0 finds no row.
        if (id == 0) {
            if (!Places.FromSource()) {
                Add(FindingLevel::Error, table, id, "Id", "the id is 0", "give it a number other than 0",
                    lang);
            }
            return false;
        }
        // The caller's insert returns false when the id is already there and leaves the first
        // row's entry alone.
        if (!insert()) {
            if (!Places.FromSource()) {
                Add(FindingLevel::Error, table, id, "Id", "two rows are " + ItemName(table, id),
                    "give each its own id (visitors' marks and statistics refer to it)", lang);
            }
            return false;
        }
        return true;
    }

    // The returned function holds a pointer to this state and must not be used after it is gone.
    MediaMention Mentions() {
        return [this](std::string_view path, MediaKind kind, const MediaMentionPlace& place) {
            Media.Mention(path, kind, place);
        };
    }

    // Ids that some language of the table has and another lacks.
    template <typename Ids>
    void CheckLanguagesAgree(RowTable table, const std::vector<Ids>& byLanguage, Findings& findings) const {
        // A language with no ids at all in this table is left out here, so it does not get a
        // warning for each row.
        std::map<std::string, std::vector<int>> sorted; // languages in the order of their codes
        for (uint32_t lang = 0; lang < Languages.size(); ++lang) {
            if (!byLanguage[lang].empty()) {
                std::vector<int>& ids = sorted[Languages[lang]];
                for (const auto& entry : byLanguage[lang]) {
                    ids.push_back(IdOf(entry));
                }
                std::sort(ids.begin(), ids.end());
            }
        }
        // The union of the ids of all languages, built up one language at a time; set_union needs
        // both inputs sorted.
        std::vector<int> all;
        for (const auto& [name, ids] : sorted) {
            std::vector<int> merged;
            std::set_union(all.begin(), all.end(), ids.begin(), ids.end(), std::back_inserter(merged));
            all.swap(merged);
        }
        for (const auto& [name, ids] : sorted) {
            // Each list is part of the union and has no repeats, so equal size means equal
            // content. With 1, 2, 3 in "en" and 1, 3 in "de" the union has three ids, and "de" is
            // reported for 2.
            if (ids.size() == all.size()) {
                continue;
            }
            std::vector<int> missing;
            std::set_difference(all.begin(), all.end(), ids.begin(), ids.end(), std::back_inserter(missing));
            for (int id : missing) {
                findings.Add(FindingLevel::Warning, Places.Of(table, id, ""),
                             ItemName(table, id) + " has no row in \"" + name +
                                 "\"; marks and history of it are lost after a change to that language",
                             "add its row in every language of the content");
            }
        }
    }
    static int IdOf(int id) { return id; }
    template <typename Value> static int IdOf(const std::pair<const int, Value>& entry) {
        return entry.first;
    }
};

ContentChecker::ContentChecker(const RowPlaces& places) : state_(std::make_unique<State>(places)) {}

// Defined here because destroying the unique_ptr needs the complete State, which the header does
// not have.
ContentChecker::~ContentChecker() = default;

void ContentChecker::AddGroup(const Groups& row) {
    State& s = *state_;
    ++s.GroupRows;
    // Asked for before the id is indexed, since this call makes the table that the insert below
    // writes to.
    uint32_t lang = s.Language(row.Language);
    s.IndexId(RowTable::Groups, row.Id, row.Language, [&] { return s.GroupIds[lang].insert(row.Id).second; });
}

void ContentChecker::AddCategory(const Categories& row) {
    State& s = *state_;
    ++s.CategoryRows;
    uint32_t lang = s.Language(row.Language);
    // True for the first row of an id. A repeat leaves the map count of the first row in place,
    // and that count is what POIs are checked against.
    const bool first = s.IndexId(RowTable::Categories, row.Id, row.Language,
                                 [&] { return s.CategoryMaps[lang].emplace(row.Id, MapCount(row)).second; });
    // Kept for repeated ids too, so the group of every row is checked.
    s.CategoryReferences.push_back({row.Id, lang, row.GroupId});
    if (platform::IsBlank(row.Map1) && (!platform::IsBlank(row.Map2) || !platform::IsBlank(row.Map3))) {
        s.Add(FindingLevel::Warning, RowTable::Categories, row.Id, "Map1",
              "the first map is empty, so the later maps are never shown", "fill the maps from the first on",
              row.Language);
    }
    // One set for each category and language, and none for a single map, which has nothing to
    // differ from.
    if (first && MapCount(row) > 1) {
        CategoryMapSet set{row.Id, row.Language, {row.Map1, row.Map2}};
        if (!platform::IsBlank(row.Map3)) {
            set.Maps.push_back(row.Map3);
        }
        s.MapSets.push_back(std::move(set));
    }
    MentionMedia(row, s.Mentions());
}

void ContentChecker::AddPOI(const POIs& row) {
    State& s = *state_;
    ++s.POIRows;
    const RowTable table = RowTable::POIs;
    const std::string& lang = row.Language;
    uint32_t language = s.Language(lang);
    // PoiNode takes the parent of the id's first row; later rows with the same id do not change
    // the tree that LevelOf walks.
    s.IndexId(table, row.Id, lang,
              [&] { return s.Pois[language].emplace(row.Id, PoiNode{row.Parent}).second; });
    s.PoiReferences.push_back({row.Id, language, row.Category, row.MapIndex, row.MapOpenIndex, row.Parent});
    // The comparison adds 1 for a row on the top level and 0 for others.
    s.TopLevel[language] += row.Parent == 0;
    const std::string name = ItemName(table, row.Id);

    // Two negative numbers mean that the POI has no marker. So [-1, -1] is accepted, [-1, 40] gets
    // a warning, [120, 40] an error, and [0, 100] lies on the edge and is fine.
    if (!(row.CoordX < 0 && row.CoordY < 0)) {
        if (row.CoordX < 0 || row.CoordY < 0) {
            s.Add(FindingLevel::Warning, table, row.Id, "CoordX",
                  name + " has only one marker coordinate; the other is negative, which means none",
                  "give both x and y in percent, or leave the position out", lang);
        } else if (row.CoordX > 100 || row.CoordY > 100) {
            char position[64];
            std::snprintf(position, sizeof(position), "[%g, %g]", row.CoordX, row.CoordY);
            s.Add(FindingLevel::Error, table, row.Id, "CoordX",
                  name + "'s marker position " + position + " is off the map",
                  "give x and y in percent of the map's width and height, from 0 to 100", lang);
        }
    }
    if (!row.Codename.empty()) {
        const std::string shown = ShownCode(row.Codename);
        // Codes are compared as visitors see them. If POI 4 has "7" and POI 9 has "07", both map
        // to "07": the first keeps the entry and POI 9 gets the error.
        auto [it, added] = s.Codes[language].try_emplace(shown, row.Id, row.Codename);
        // Rows that share an id are not reported here; the repeated id is a mistake of its own.
        if (!added && it->second.first != row.Id) {
            const auto& [other, otherCode] = it->second;
            s.Add(FindingLevel::Error, table, row.Id, "Codename",
                  otherCode == row.Codename
                      ? "the code \"" + row.Codename + "\" is also POI " + std::to_string(other) + "'s"
                      : "the codes \"" + otherCode + "\" (POI " + std::to_string(other) + ") and \"" +
                            row.Codename + "\" are both shown as \"" + shown +
                            "\"; visitors cannot tell them apart",
                  "give each POI a number of its own", lang);
        }
        if (platform::Trim(row.Codename) != row.Codename) {
            s.Add(FindingLevel::Warning, table, row.Id, "Codename",
                  "the code \"" + row.Codename +
                      "\" has blanks at an end; a visitor typing it never finds it",
                  "remove the blanks", lang);
        }
    }
    // Emptiness is compared first because CountPieces gives 1 for an empty text and for a single
    // caption alike. Without that test, one picture with no caption would pass.
    if (!s.Places.FromSource() && (row.MediaFiles.empty() != row.MediaFilesTexts.empty() ||
                                   CountPieces(row.MediaFiles) != CountPieces(row.MediaFilesTexts))) {
        s.Add(FindingLevel::Warning, table, row.Id, "MediaFilesTexts",
              "the gallery has a different number of pictures and captions",
              "give one caption per picture, separated by |", lang);
    }
    // Scanned once and passed on to MentionMedia below, which gets the same result instead of
    // scanning again.
    RichTextScan description = ScanRichText(row.Description);
    for (const std::string& problem : description.Problems) {
        s.Add(FindingLevel::Warning, table, row.Id, "Description", problem, {}, lang);
    }
    for (const DescriptionCutProblem& problem : CheckDescriptionCut(row.Description)) {
        s.Add(FindingLevel::Error, table, row.Id, "Description", problem.Text, problem.Hint, lang);
    }
    MentionMedia(row, description, s.Mentions());
}

// To be called once, after the last row: a reference to a row added later would be reported as
// missing, and the levels LevelOf has stored are not worked out anew.
void ContentChecker::Finish(Findings& findings) {
    State& s = *state_;
    const RowPlaces& places = s.Places;
    const struct {
        size_t Rows;
        RowTable Table;
        const char* What;
    } tables[] = {{s.GroupRows, RowTable::Groups, "groups"},
                  {s.CategoryRows, RowTable::Categories, "categories"},
                  {s.POIRows, RowTable::POIs, "POIs"}};
    for (const auto& table : tables) {
        if (table.Rows == 0) {
            findings.Add(FindingLevel::Error, places.OfTable(table.Table),
                         std::string("the content has no ") + table.What +
                             "; the guide opens no project without them",
                         std::string("add ") + table.What);
        }
    }
    // Comes after the findings about empty tables and before those that need all rows.
    findings.Append(s.RowFindings);

    if (!places.FromSource()) {
        s.CheckLanguagesAgree(RowTable::Groups, s.GroupIds, findings);
        s.CheckLanguagesAgree(RowTable::Categories, s.CategoryMaps, findings);
        s.CheckLanguagesAgree(RowTable::POIs, s.Pois, findings);
    }

    for (const State::CategoryReference& row : s.CategoryReferences) {
        const std::string& lang = s.Languages[row.Language];
        // A source item without its group has been reported by the reader.
        if (!s.GroupIds[row.Language].contains(row.GroupId) && !(places.FromSource() && row.GroupId == 0)) {
            findings.Add(FindingLevel::Error, places.Of(RowTable::Categories, row.Id, "GroupId"),
                         ItemName(RowTable::Categories, row.Id) + " belongs to group " +
                             std::to_string(row.GroupId) + ", which does not exist",
                         "use the id of one of the groups: " + SomeIds(s.GroupIds[row.Language]), lang);
        }
    }

    for (const State::PoiReference& row : s.PoiReferences) {
        const RowTable table = RowTable::POIs;
        const std::string& lang = s.Languages[row.Language];
        const std::string name = ItemName(table, row.Id);
        const auto& categories = s.CategoryMaps[row.Language];
        auto category = categories.find(row.Category);
        if (category == categories.end()) {
            // A category of 0 in a source gets no finding here; other numbers without a row are
            // reported for a source as well.
            if (!(places.FromSource() && row.Category == 0)) {
                findings.Add(FindingLevel::Error, places.Of(table, row.Id, "Category"),
                             name + " is in category " + std::to_string(row.Category) +
                                 ", which does not exist",
                             "use the id of one of the categories: " + SomeIds(categories), lang);
            }
        } else {
            const int maps = category->second;
            const std::string categoryName = ItemName(RowTable::Categories, row.Category);
            // MapIndex counts from 0: with two maps 0 and 1 are allowed and 2 is not. A category
            // without maps is not checked, as there is no level to be on.
            if (maps > 0 && (row.MapIndex < 0 || row.MapIndex >= maps)) {
                findings.Add(FindingLevel::Warning, places.Of(table, row.Id, "MapIndex"),
                             name + " is on map level " + std::to_string(row.MapIndex) +
                                 " (counted from 0), but " + categoryName + " has " + std::to_string(maps) +
                                 (maps == 1 ? " map" : " maps"),
                             "use a level from 0 to " + std::to_string(maps - 1), lang);
            }
            // MapOpenIndex counts from 1 and 0 means that no map is opened, so the upper end is
            // allowed here: two maps take 0, 1 or 2, and a category without maps takes only 0.
            if (row.MapOpenIndex < 0 || row.MapOpenIndex > maps) {
                findings.Add(FindingLevel::Warning, places.Of(table, row.Id, "MapOpenIndex"),
                             name + " opens map " + std::to_string(row.MapOpenIndex) +
                                 " (counted from 1), but " + categoryName + " has " + std::to_string(maps),
                             maps == 0 ? std::string("leave it out: the category has no maps")
                                       : "use a map from 1 to " + std::to_string(maps) +
                                             ", or 0 for an ordinary POI",
                             lang);
            }
        }
        if (row.Parent == 0) {
            continue;
        }
        PoiNodes& nodes = s.Pois[row.Language];
        // Tested before LevelOf, so a missing parent is reported on the row that names it and not
        // on the rows further down.
        if (row.Parent < 0 || !nodes.contains(row.Parent)) {
            findings.Add(FindingLevel::Error, places.Of(table, row.Id, "Parent"),
                         name + "'s parent POI " + std::to_string(row.Parent) + " does not exist",
                         "use the id of an existing POI, or 0 for the top level", lang);
            continue;
        }
        // A row standing for its own id (the first of the id) is in a loop when its parents lead
        // back to it; a chain broken higher up is reported where it breaks.
        int parentLevel = row.Parent == row.Id ? Loops : LevelOf(nodes, row.Parent);
        // Broken fits neither branch, so a row whose chain ends higher up gets no finding here.
        if (parentLevel == Loops) {
            findings.Add(FindingLevel::Error, places.Of(table, row.Id, "Parent"),
                         name + "'s chain of parents comes back to it", "break the loop of parents", lang);
        } else if (parentLevel > 0 && parentLevel + 1 > MaxTreeLevels) {
            // The row sits one level below its parent: under a parent on level 6 it is on level 7.
            findings.Add(FindingLevel::Error, places.Of(table, row.Id, ""),
                         name + " is on level " + std::to_string(parentLevel + 1) +
                             " of the POI tree; the guide reads six levels and leaves it out",
                         "move it up to the sixth level or above", lang);
        }
    }

    // Looks at each language by itself, since a top level in one does not help another. Languages
    // without an indexed POI are passed over.
    for (uint32_t lang = 0; lang < s.Languages.size(); ++lang) {
        if (!s.Pois[lang].empty() && s.TopLevel[lang] == 0) {
            findings.Add(FindingLevel::Error, places.OfTable(RowTable::POIs),
                         "no POI is on the top level, so the guide shows no POI list",
                         "give at least one POI the parent 0 (in a source: list it under \"pois\")",
                         s.Languages[lang]);
        }
    }
}

const std::vector<MediaReference>& ContentChecker::Media() const {
    return state_->Media.References();
}

const std::vector<std::string>& ContentChecker::Languages() const {
    return state_->Languages;
}

const std::vector<CategoryMapSet>& ContentChecker::MapSets() const {
    return state_->MapSets;
}

namespace {

std::string SizeText(const MediaCheckResult& result) {
    return std::to_string(result.Width) + " x " + std::to_string(result.Height);
}

// Chooses by the wording of the problem that the file check returned, so a change to those texts
// has to be made here too. Whatever is neither missing nor a bad MP3 gets the hint for pictures.
std::string MediaHint(const std::string& problem) {
    if (problem == "missing") {
        return "add the file, or correct the path (paths are relative to the content folder, with / between "
               "folders)";
    }
    if (problem.starts_with("undecodable MP3")) {
        return "save it again as MP3";
    }
    return "save it again as JPEG, PNG or WebP";
}

// One finding in each language in which the row names the file.
void AddForReference(Findings& findings, FindingLevel level, const FindingPlace& place,
                     const MediaReference& reference, const std::string& text, const std::string& hint) {
    // A reference can stand for several languages; each gets its own finding, so a list for one
    // language is complete.
    for (const std::string& language : reference.Languages) {
        findings.Add(level, place, text, hint, language);
    }
}

void ReportMedia(const std::vector<MediaReference>& media, const std::vector<MediaCheckResult>& results,
                 const MediaCheckContext& context, Findings& findings) {
    // Good files by path, for comparing maps below. The keys are views into the paths in media,
    // which must stay unchanged while the map is in use.
    std::unordered_map<std::string_view, const MediaCheckResult*> byPath;
    for (size_t i = 0; i < media.size(); ++i) {
        const MediaReference& reference = media[i];
        const FindingPlace place = context.Places.Of(reference.Table, reference.Id, reference.Column);
        // Such a path was never given to the file check, so its result is an empty default and
        // must not be read.
        if (!IsProjectRelativePath(reference.Path)) {
            AddForReference(
                findings, FindingLevel::Error, place, reference,
                "the " + reference.Detail + " \"" + reference.Path +
                    "\" is not a path inside the content folder",
                "give a path relative to the content folder, with / between folders and no \"..\"");
            continue;
        }
        const MediaCheckResult& result = results[i];
        if (result.Problem) {
            AddForReference(findings, FindingLevel::Error, place, reference,
                            "the " + reference.Detail + " \"" + reference.Path + "\" is " + *result.Problem,
                            MediaHint(*result.Problem));
            continue;
        }
        // Reached by files without a problem only, so a broken map does not also count as one of a
        // different size.
        byPath.emplace(reference.Path, &result);
        // Maps have a limit of their own; thumbnails share the one for ordinary pictures.
        const int cap = reference.Use == PictureUse::Map ? PhoneMapSide : PhonePictureSide;
        if (context.Sizes == PictureSizes::Report && reference.Kind == MediaKind::Picture &&
            std::max(result.Width, result.Height) > cap) {
            // Four bytes for each pixel: 4000 x 3000 takes 48,000,000 bytes in memory. The factor
            // 4.0 makes the product a double, so large sides cannot overflow an int.
            AddForReference(
                findings, FindingLevel::Warning, place, reference,
                "the " + reference.Detail + " \"" + reference.Path + "\" is " + SizeText(result) +
                    " pixels, " + MegabytesText(4.0 * result.Width * result.Height) +
                    " in memory; a phone shows at most " + std::to_string(cap) + " pixels",
                "scale it to at most " + std::to_string(cap) +
                    " pixels on its longer side (guide-content build does this from a source folder)");
        }
    }
    // The levels of a category's maps lie over each other: one size and one format.
    for (const CategoryMapSet& set : context.MapSets) {
        std::vector<std::pair<const std::string*, const MediaCheckResult*>> maps;
        for (const std::string& map : set.Maps) {
            // A map that is missing or unreadable is left out, having been reported above; with
            // fewer than two left there is nothing to compare.
            if (auto found = byPath.find(map); found != byPath.end()) {
                maps.emplace_back(&map, found->second);
            }
        }
        std::string listed;
        bool sizesDiffer = false, formatsDiffer = false;
        for (const auto& [path, result] : maps) {
            listed += (listed.empty() ? "" : ", ") + *path + " " + SizeText(*result) + " " + result->Format;
            // Each map is compared with the first one, which is enough to tell whether all are
            // equal.
            sizesDiffer = sizesDiffer || result->Width != maps.front().second->Width ||
                          result->Height != maps.front().second->Height;
            formatsDiffer = formatsDiffer || result->Format != maps.front().second->Format;
        }
        const FindingPlace place = context.Places.Of(RowTable::Categories, set.Id, "Maps");
        // Different sizes come first and hide a mix of formats, but the text lists both for every
        // map.
        if (sizesDiffer) {
            findings.Add(FindingLevel::Error, place,
                         ItemName(RowTable::Categories, set.Id) + "'s maps differ in size (" + listed +
                             "); markers and zoom jump when the visitor changes level",
                         "draw every level of a category at one size", set.Language);
        } else if (formatsDiffer) {
            findings.Add(FindingLevel::Warning, place,
                         ItemName(RowTable::Categories, set.Id) + "'s maps mix formats (" + listed + ")",
                         "save every level in one format (PNG for maps)", set.Language);
        }
    }
}

} // namespace

void CheckContentMedia(const std::vector<MediaReference>& media, const MediaFileCheck& check,
                       const MediaCheckContext& context, Findings& findings) {
    // One result for each reference at the same index, which ReportMedia relies on. Paths outside
    // the content folder keep the empty default.
    std::vector<MediaCheckResult> results(media.size());
    for (size_t i = 0; i < media.size(); ++i) {
        if (IsProjectRelativePath(media[i].Path)) {
            results[i] = check(media[i].Path, media[i].Kind);
        }
    }
    ReportMedia(media, results, context, findings);
}

void CheckContentMediaInParallel(const std::vector<MediaReference>& media, const MediaFileCheck& check,
                                 const MediaCheckContext& context, Findings& findings) {
    // Decoding is most of a build's fixed cost; the decoders are safe to run side by side.
    std::vector<MediaCheckResult> results(media.size());
    // Hands out the indexes. fetch_add gives each number to one thread only, so no two threads
    // write the same result and the vector, whose size is fixed, needs no lock.
    std::atomic<size_t> next{0};
    // Runs on several threads at once, so check must allow that. It must not throw either, because
    // an exception that leaves a thread's function ends the program.
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < media.size();) {
            if (IsProjectRelativePath(media[i].Path)) {
                results[i] = check(media[i].Path, media[i].Kind);
            }
        }
    };
    // At most four, and no more than there are files; hardware_concurrency may return 0, which
    // counts as 1. Two files on eight cores give 2 threads, and an empty list gives 0.
    const size_t threads =
        std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), media.size()});
    std::vector<std::jthread> workers;
    // Starts at 1 because the calling thread does its share too: 4 threads are three workers and
    // the caller.
    for (size_t i = 1; i < threads; ++i) {
        workers.emplace_back(work);
    }
    work();
    // Destroying a jthread waits for it to end, so all results are there before the report reads
    // them. The findings then come in the order of media, whichever thread was faster.
    workers.clear();
    ReportMedia(media, results, context, findings);
}

} // namespace guide
