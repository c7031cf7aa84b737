#include "tools/content/ContentChecks.h"

#include "platform/core/TextHelpers.h"
#include "tools/content/MediaCheck.h"
#include "tools/content/RichTextScan.h"

#include <algorithm>
#include <atomic>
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

int CountPieces(const std::string& text) {
    return 1 + static_cast<int>(std::count(text.begin(), text.end(), '|'));
}

int MapCount(const Categories& row) {
    if (platform::IsBlank(row.Map1)) {
        return 0;
    }
    return 1 + !platform::IsBlank(row.Map2) + !platform::IsBlank(row.Map3);
}

struct TextHash {
    using is_transparent = void;
    size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
using TextSet = std::unordered_set<std::string, TextHash, std::equal_to<>>;

// What a POI's chain of parents comes to: its level (1 at the top), or one of these.
constexpr int Unknown = 0, Loops = -1, Broken = -2, Walking = -3;

struct PoiNode {
    int Parent = 0;
    int Level = Unknown;
};
using PoiNodes = std::unordered_map<int, PoiNode>;

// The level of the POI with this id, following first rows of each id; every POI on the way
// keeps its answer, so the whole check is linear in the number of rows.
int LevelOf(PoiNodes& nodes, int id) {
    std::vector<PoiNode*> path;
    int answer = Broken;
    for (int at = id;;) {
        auto found = nodes.find(at);
        if (found == nodes.end()) {
            answer = Broken;
            break;
        }
        PoiNode& node = found->second;
        if (node.Level == Walking) {
            answer = Loops;
            break;
        }
        if (node.Level != Unknown) {
            answer = node.Level;
            break;
        }
        node.Level = Walking;
        path.push_back(&node);
        if (node.Parent == 0) {
            answer = 0;
            break;
        }
        if (node.Parent < 0) {
            answer = Broken;
            break;
        }
        at = node.Parent;
    }
    for (auto it = path.rbegin(); it != path.rend(); ++it) {
        answer = answer >= 0 ? answer + 1 : answer;
        (*it)->Level = answer;
    }
    return path.empty() ? answer : path.front()->Level;
}

} // namespace

struct ContentChecker::State {
    // Languages by first appearance; the per-language tables below are indexed alike.
    std::vector<std::string> Languages;
    std::unordered_map<std::string, uint32_t> LanguageIndex;

    size_t GroupRows = 0, CategoryRows = 0, POIRows = 0;
    std::vector<std::unordered_set<int>> GroupIds;
    std::vector<std::unordered_map<int, int>> CategoryMaps; // id -> maps of its first row
    std::vector<PoiNodes> Pois;                             // id -> parent of its first row
    std::vector<std::unordered_map<std::string, int>> Codes;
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

    Findings RowFindings; // what single rows showed, in row order
    std::vector<MediaReference> Media;
    TextSet MediaSeen;

    uint32_t Language(const std::string& lang) {
        auto [it, added] = LanguageIndex.emplace(lang, static_cast<uint32_t>(Languages.size()));
        if (added) {
            Languages.push_back(lang);
            GroupIds.emplace_back();
            CategoryMaps.emplace_back();
            Pois.emplace_back();
            Codes.emplace_back();
            TopLevel.push_back(0);
        }
        return it->second;
    }

    // A repeated id is an error and keeps its first row; false for id 0 and repeats.
    template <typename Insert>
    bool IndexId(const char* table, int id, const std::string& lang, Insert insert) {
        if (id == 0) {
            RowFindings.Error(RowName(table, id, lang) + ": Id must not be 0");
            return false;
        }
        if (!insert()) {
            RowFindings.Error(RowName(table, id, lang) + ": the Id is used by two rows of this language");
            return false;
        }
        return true;
    }

    void Mention(std::string_view path, MediaKind kind, const std::function<std::string()>& where) {
        if (MediaSeen.find(path) == MediaSeen.end()) {
            MediaSeen.emplace(path);
            Media.push_back({std::string(path), kind, where()});
        }
    }

    // Ids that some language of the table has and another lacks.
    template <typename Ids>
    void CheckLanguagesAgree(const char* table, const std::vector<Ids>& byLanguage,
                             Findings& findings) const {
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
        std::vector<int> all;
        for (const auto& [name, ids] : sorted) {
            std::vector<int> merged;
            std::set_union(all.begin(), all.end(), ids.begin(), ids.end(), std::back_inserter(merged));
            all.swap(merged);
        }
        for (const auto& [name, ids] : sorted) {
            if (ids.size() == all.size()) {
                continue;
            }
            std::vector<int> missing;
            std::set_difference(all.begin(), all.end(), ids.begin(), ids.end(), std::back_inserter(missing));
            for (int id : missing) {
                findings.Warning(std::string(table) + " Id " + std::to_string(id) + " has no row in \"" +
                                 name + "\"; marks and history of it are lost after a language change");
            }
        }
    }
    static int IdOf(int id) { return id; }
    template <typename Value> static int IdOf(const std::pair<const int, Value>& entry) {
        return entry.first;
    }
};

ContentChecker::ContentChecker() : state_(std::make_unique<State>()) {}

ContentChecker::~ContentChecker() = default;

void ContentChecker::AddGroup(const Groups& row) {
    State& s = *state_;
    ++s.GroupRows;
    uint32_t lang = s.Language(row.Language);
    s.IndexId("Groups", row.Id, row.Language, [&] { return s.GroupIds[lang].insert(row.Id).second; });
}

void ContentChecker::AddCategory(const Categories& row) {
    State& s = *state_;
    ++s.CategoryRows;
    uint32_t lang = s.Language(row.Language);
    s.IndexId("Categories", row.Id, row.Language,
              [&] { return s.CategoryMaps[lang].emplace(row.Id, MapCount(row)).second; });
    s.CategoryReferences.push_back({row.Id, lang, row.GroupId});
    if (platform::IsBlank(row.Map1) && (!platform::IsBlank(row.Map2) || !platform::IsBlank(row.Map3))) {
        s.RowFindings.Warning(RowName("Categories", row.Id, row.Language) +
                              ": Map1 is empty, so Map2 and Map3 are never shown");
    }
    MentionMedia(row, [&](std::string_view path, MediaKind kind, const std::function<std::string()>& where) {
        s.Mention(path, kind, where);
    });
}

void ContentChecker::AddPOI(const POIs& row) {
    State& s = *state_;
    ++s.POIRows;
    uint32_t lang = s.Language(row.Language);
    s.IndexId("POIs", row.Id, row.Language,
              [&] { return s.Pois[lang].emplace(row.Id, PoiNode{row.Parent}).second; });
    s.PoiReferences.push_back({row.Id, lang, row.Category, row.MapIndex, row.MapOpenIndex, row.Parent});
    s.TopLevel[lang] += row.Parent == 0;

    if (!row.Codename.empty()) {
        auto [it, added] = s.Codes[lang].emplace(row.Codename, row.Id);
        if (!added && it->second != row.Id) {
            s.RowFindings.Error(RowName("POIs", row.Id, row.Language) + ": Codename \"" + row.Codename +
                                "\" is also the code of POI " + std::to_string(it->second));
        }
    }
    if (row.MediaFiles.empty() != row.MediaFilesTexts.empty() ||
        CountPieces(row.MediaFiles) != CountPieces(row.MediaFilesTexts)) {
        s.RowFindings.Warning(RowName("POIs", row.Id, row.Language) +
                              ": MediaFiles and MediaFilesTexts have different numbers of pieces");
    }
    RichTextScan description = ScanRichText(row.Description);
    for (const std::string& problem : description.Problems) {
        s.RowFindings.Warning(RowName("POIs", row.Id, row.Language) + ": Description: " + problem);
    }
    MentionMedia(row, description,
                 [&](std::string_view path, MediaKind kind, const std::function<std::string()>& where) {
                     s.Mention(path, kind, where);
                 });
}

void ContentChecker::Finish(Findings& findings) {
    State& s = *state_;
    if (s.GroupRows == 0) {
        findings.Error("table \"Groups\" has no rows; the app opens no project without groups");
    }
    if (s.CategoryRows == 0) {
        findings.Error("table \"Categories\" has no rows; the app opens no project without categories");
    }
    if (s.POIRows == 0) {
        findings.Error("table \"POIs\" has no rows; the app opens no project without POIs");
    }
    findings.Append(s.RowFindings);

    s.CheckLanguagesAgree("Groups", s.GroupIds, findings);
    s.CheckLanguagesAgree("Categories", s.CategoryMaps, findings);
    s.CheckLanguagesAgree("POIs", s.Pois, findings);

    for (const State::CategoryReference& row : s.CategoryReferences) {
        if (!s.GroupIds[row.Language].contains(row.GroupId)) {
            findings.Error(RowName("Categories", row.Id, s.Languages[row.Language]) + ": GroupId " +
                           std::to_string(row.GroupId) + " names no group of this language");
        }
    }

    for (const State::PoiReference& row : s.PoiReferences) {
        auto name = [&] { return RowName("POIs", row.Id, s.Languages[row.Language]); };
        auto category = s.CategoryMaps[row.Language].find(row.Category);
        if (category == s.CategoryMaps[row.Language].end()) {
            findings.Error(name() + ": Category " + std::to_string(row.Category) +
                           " names no category of this language");
        } else {
            int maps = category->second;
            if (maps > 0 && (row.MapIndex < 0 || row.MapIndex >= maps)) {
                findings.Warning(name() + ": MapIndex " + std::to_string(row.MapIndex) +
                                 " is not one of the " + std::to_string(maps) + " maps of its category");
            }
            if (row.MapOpenIndex < 0 || row.MapOpenIndex > maps) {
                findings.Warning(name() + ": MapOpenIndex " + std::to_string(row.MapOpenIndex) +
                                 " names no map of its category");
            }
        }
        if (row.Parent == 0) {
            continue;
        }
        PoiNodes& nodes = s.Pois[row.Language];
        if (row.Parent < 0 || !nodes.contains(row.Parent)) {
            findings.Error(name() + ": Parent " + std::to_string(row.Parent) +
                           " names no POI of this language");
            continue;
        }
        // A row standing for its own id (the first of the id) is in a loop when its parents lead
        // back to it; a chain broken higher up is reported where it breaks.
        int parentLevel = row.Parent == row.Id ? Loops : LevelOf(nodes, row.Parent);
        if (parentLevel == Loops) {
            findings.Error(name() + ": its chain of Parent values loops");
        } else if (parentLevel > 0 && parentLevel + 1 > MaxTreeLevels) {
            findings.Error(name() + ": it is on level " + std::to_string(parentLevel + 1) +
                           " of the POI tree; the app reads six levels and leaves it out");
        }
    }

    std::map<std::string, uint32_t> sorted;
    for (uint32_t lang = 0; lang < s.Languages.size(); ++lang) {
        if (!s.Pois[lang].empty()) {
            sorted.emplace(s.Languages[lang], lang);
        }
    }
    for (const auto& [name, lang] : sorted) {
        if (s.TopLevel[lang] == 0) {
            findings.Error("POIs (" + name + "): no POI has Parent 0, so the app reads no POI list");
        }
    }
}

const std::vector<MediaReference>& ContentChecker::Media() const {
    return state_->Media;
}

namespace {

void ReportMedia(const std::vector<MediaReference>& media,
                 const std::vector<std::optional<std::string>>& problems, Findings& findings) {
    for (size_t i = 0; i < media.size(); ++i) {
        const MediaReference& reference = media[i];
        if (!IsProjectRelativePath(reference.Path)) {
            findings.Error(reference.Where + ": \"" + reference.Path +
                           "\" is not a path inside the project directory");
        } else if (problems[i]) {
            findings.Error(reference.Where + ": media file \"" + reference.Path + "\": " + *problems[i]);
        }
    }
}

} // namespace

void CheckContentMedia(const std::vector<MediaReference>& media, const MediaFileCheck& check,
                       Findings& findings) {
    std::vector<std::optional<std::string>> problems(media.size());
    for (size_t i = 0; i < media.size(); ++i) {
        if (IsProjectRelativePath(media[i].Path)) {
            problems[i] = check(media[i].Path, media[i].Kind);
        }
    }
    ReportMedia(media, problems, findings);
}

void CheckContentMedia(const std::vector<MediaReference>& media, const std::filesystem::path& root,
                       Findings& findings) {
    // Decoding is most of a build's fixed cost; the decoders are safe to run side by side.
    std::vector<std::optional<std::string>> problems(media.size());
    std::atomic<size_t> next{0};
    auto work = [&] {
        for (size_t i; (i = next.fetch_add(1)) < media.size();) {
            if (IsProjectRelativePath(media[i].Path)) {
                problems[i] = CheckMediaFile(root / media[i].Path, media[i].Kind);
            }
        }
    };
    const size_t threads =
        std::min<size_t>({4, std::max(1u, std::thread::hardware_concurrency()), media.size()});
    std::vector<std::jthread> workers;
    for (size_t i = 1; i < threads; ++i) {
        workers.emplace_back(work);
    }
    work();
    workers.clear();
    ReportMedia(media, problems, findings);
}

} // namespace guide
