#include "tools/content/ContentSource.h"

#include "platform/core/FailureText.h"
#include "tools/content/ContentChecks.h"

#include <nlohmann/json.hpp>

#include <cstdint>
#include <fstream>
#include <map>
#include <set>

namespace guide {

namespace {

using nlohmann::json;
using Texts = std::map<std::string, std::string>;

std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        joined += (i ? separator : "") + parts[i];
    }
    return joined;
}

class SourceParser {
public:
    SourceParser(Findings& findings, const std::vector<std::string>& languages)
        : findings_(findings), languages_(languages) {}

    void ParseGroup(const json& item, ContentRows& rows) {
        std::string where = "group " + IdText(item);
        CheckKeys(item, {"id", "name"}, where);
        int id = Id(item, where, groupIds_);
        Texts name = LocalizedField(item, "name", where, true);
        for (const std::string& lang : languages_) {
            rows.GroupRows.push_back({id, name[lang], lang});
        }
        groupIds_.insert(id);
    }

    void ParseCategory(const json& item, ContentRows& rows) {
        std::string where = "category " + IdText(item);
        CheckKeys(item, {"id", "group", "name", "alt", "image", "maps"}, where);
        int id = Id(item, where, categoryIds_);
        int group = Int(item, "group", where, 0, true);
        Texts name = LocalizedField(item, "name", where, true);
        Texts alt = LocalizedField(item, "alt", where, false);
        Texts image = LocalizedField(item, "image", where, false);
        std::vector<Texts> maps, labels;
        if (item.contains("maps")) {
            const json& list = item["maps"];
            if (!list.is_array() || list.size() > 3) {
                findings_.Error(where + ": \"maps\" must be a list of at most three maps");
            } else {
                for (size_t i = 0; i < list.size(); ++i) {
                    std::string mapWhere = where + " map " + std::to_string(i + 1);
                    if (!list[i].is_object()) {
                        findings_.Error(mapWhere + ": a map is an object with \"image\" and \"label\"");
                        continue;
                    }
                    CheckKeys(list[i], {"image", "label"}, mapWhere);
                    maps.push_back(LocalizedField(list[i], "image", mapWhere, true));
                    labels.push_back(LocalizedField(list[i], "label", mapWhere, false));
                }
            }
        }
        maps.resize(3);
        labels.resize(3);
        categoryIds_.insert(id);
        for (const std::string& lang : languages_) {
            Categories row;
            row.Id = id;
            row.Name = name[lang];
            row.Alt = alt[lang];
            row.GroupId = group;
            row.Image = image[lang];
            row.Map1 = maps[0][lang];
            row.Map1Text = labels[0][lang];
            row.Map2 = maps[1][lang];
            row.Map2Text = labels[1][lang];
            row.Map3 = maps[2][lang];
            row.Map3Text = labels[2][lang];
            row.Language = lang;
            rows.CategoryRows.push_back(std::move(row));
            categoryNames_[id][lang] = name[lang];
        }
    }

    // level is the item's level in the POI tree, 1 at the top. Items below the levels the app
    // reads are a finding and are not read, so no nesting can exhaust the stack.
    void ParsePOI(const json& item, int parent, int inheritedCategory, ContentRows& rows, int level = 1) {
        std::string where = "POI " + IdText(item);
        if (level > MaxTreeLevels) {
            findings_.Error(
                where + ": it is on level " + std::to_string(level) +
                " of the POI tree; the app reads six levels, so it and what it holds are left out");
            return;
        }
        CheckKeys(item, {"id",     "category",    "code",    "name",     "alt",           "categoryName",
                         "image",  "position",    "map",     "opensMap", "groupChildren", "gallery",
                         "audio",  "description", "website", "action",   "video",         "ibeacon",
                         "number", "sequence",    "children"},
                  where);
        PoiFields poi = ReadPOI(item, where, parent, inheritedCategory);
        for (const std::string& lang : languages_) {
            rows.POIRows.push_back(PoiRow(poi, lang));
        }
        ParseChildren(item, where, poi, rows, level);
    }

private:
    // A POI as the source gives it, before it is spread over one row per language.
    struct PoiFields {
        int Id = 0;
        int Parent = 0;
        int Category = 0;
        std::string Code;
        Texts Name, Alt, CategoryName, Image, Audio, Description, Action, Video, Beacon, Number;
        bool HasCategoryName = false;
        Texts Link, LinkText;
        float X = -1, Y = -1;
        int MapIndex = 0;
        int MapOpenIndex = 0;
        int GroupChilds = 0;
        std::vector<Texts> GalleryFiles, GalleryCaptions;
        int Sequence = 0;
    };

    // The fields are read in this order so that the findings keep the order of the source.
    PoiFields ReadPOI(const json& item, const std::string& where, int parent, int inheritedCategory) {
        PoiFields poi;
        poi.Id = Id(item, where, poiIds_);
        poiIds_.insert(poi.Id);
        poi.Parent = parent;
        poi.Category = item.contains("category") || inheritedCategory == 0
                           ? Int(item, "category", where, 0, true)
                           : inheritedCategory;
        poi.Code = ReadCode(item, where);
        poi.Name = LocalizedField(item, "name", where, true);
        poi.Alt = LocalizedField(item, "alt", where, false);
        poi.CategoryName = LocalizedField(item, "categoryName", where, false);
        poi.HasCategoryName = item.contains("categoryName");
        poi.Image = LocalizedField(item, "image", where, false);
        poi.Audio = LocalizedField(item, "audio", where, false);
        poi.Description = LocalizedField(item, "description", where, false);
        poi.Action = LocalizedField(item, "action", where, false);
        poi.Video = LocalizedField(item, "video", where, false);
        poi.Beacon = LocalizedField(item, "ibeacon", where, false);
        poi.Number = LocalizedField(item, "number", where, false);
        ReadWebsite(item, where, poi);
        ReadPosition(item, where, poi);
        poi.MapIndex = Int(item, "map", where, 0, false);
        poi.MapOpenIndex = Int(item, "opensMap", where, 0, false);
        poi.GroupChilds = ReadGroupChildren(item, where);
        ReadGallery(item, where, poi);
        poi.Sequence =
            item.contains("sequence") ? Int(item, "sequence", where, 0, true) : (nextSequence_ += 10);
        return poi;
    }

    std::string ReadCode(const json& item, const std::string& where) {
        if (!item.contains("code") || !item["code"].is_string()) {
            findings_.Error(where +
                            ": \"code\" (the visitor-facing number, as text such as \"7\") is required");
            return {};
        }
        return item["code"].get<std::string>();
    }

    void ReadWebsite(const json& item, const std::string& where, PoiFields& poi) {
        if (!item.contains("website")) {
            return;
        }
        const json& website = item["website"];
        if (!website.is_object()) {
            findings_.Error(where + ": \"website\" is an object with \"link\" and \"text\"");
            return;
        }
        CheckKeys(website, {"link", "text"}, where + " website");
        poi.Link = LocalizedField(website, "link", where + " website", true);
        poi.LinkText = LocalizedField(website, "text", where + " website", false);
    }

    void ReadPosition(const json& item, const std::string& where, PoiFields& poi) {
        if (!item.contains("position")) {
            return;
        }
        const json& position = item["position"];
        if (!position.is_array() || position.size() != 2 || !position[0].is_number() ||
            !position[1].is_number()) {
            findings_.Error(where + ": \"position\" is [x, y] in percent of the map");
            return;
        }
        poi.X = position[0].get<float>();
        poi.Y = position[1].get<float>();
    }

    int ReadGroupChildren(const json& item, const std::string& where) {
        if (!item.contains("groupChildren")) {
            return 0;
        }
        if (!item["groupChildren"].is_boolean()) {
            findings_.Error(where + ": \"groupChildren\" is true or false");
            return 0;
        }
        return item["groupChildren"].get<bool>() ? 1 : 0;
    }

    void ReadGallery(const json& item, const std::string& where, PoiFields& poi) {
        if (!item.contains("gallery")) {
            return;
        }
        const json& gallery = item["gallery"];
        if (!gallery.is_array()) {
            findings_.Error(where + ": \"gallery\" is a list of pictures");
            return;
        }
        for (size_t i = 0; i < gallery.size(); ++i) {
            std::string pictureWhere = where + " gallery picture " + std::to_string(i + 1);
            if (!gallery[i].is_object()) {
                findings_.Error(pictureWhere + ": a picture is an object with \"file\" and \"caption\"");
                continue;
            }
            CheckKeys(gallery[i], {"file", "caption"}, pictureWhere);
            poi.GalleryFiles.push_back(LocalizedField(gallery[i], "file", pictureWhere, true));
            poi.GalleryCaptions.push_back(LocalizedField(gallery[i], "caption", pictureWhere, false));
        }
    }

    POIs PoiRow(PoiFields& poi, const std::string& lang) {
        POIs row;
        row.Id = poi.Id;
        row.Name = poi.Name[lang];
        row.Alt = poi.Alt[lang];
        row.Category = poi.Category;
        row.Image = poi.Image[lang];
        std::vector<std::string> files, captions;
        for (size_t i = 0; i < poi.GalleryFiles.size(); ++i) {
            files.push_back(poi.GalleryFiles[i][lang]);
            captions.push_back(poi.GalleryCaptions[i][lang]);
        }
        row.MediaFiles = Join(files, "|");
        row.MediaFilesTexts = Join(captions, "|");
        row.AudioGuideFile = poi.Audio[lang];
        row.CoordX = poi.X;
        row.CoordY = poi.Y;
        row.Description = poi.Description[lang];
        row.iBeacon = poi.Beacon[lang];
        row.Codename = poi.Code;
        row.Number = poi.Number[lang];
        row.CategoryName = poi.HasCategoryName ? poi.CategoryName[lang] : CategoryName(poi.Category, lang);
        row.Language = lang;
        row.Parent = poi.Parent;
        row.Sequence = poi.Sequence;
        row.GroupChilds = poi.GroupChilds;
        row.Action = poi.Action[lang];
        row.WebsiteLink = poi.Link[lang];
        row.WebsiteLinkText = poi.LinkText[lang];
        row.Video = poi.Video[lang];
        row.MapIndex = poi.MapIndex;
        row.MapOpenIndex = poi.MapOpenIndex;
        return row;
    }

    void ParseChildren(const json& item, const std::string& where, const PoiFields& poi, ContentRows& rows,
                       int level) {
        if (!item.contains("children")) {
            return;
        }
        const json& children = item["children"];
        if (!children.is_array()) {
            findings_.Error(where + ": \"children\" is a list of POIs");
            return;
        }
        for (const json& child : children) {
            if (!child.is_object()) {
                findings_.Error(where + ": every child is a POI object");
                continue;
            }
            ParsePOI(child, poi.Id, poi.Category, rows, level + 1);
        }
    }

    static std::string IdText(const json& item) {
        if (item.is_object() && item.contains("id") && item["id"].is_number_integer()) {
            return item["id"].dump();
        }
        return "(without id)";
    }

    void CheckKeys(const json& item, std::initializer_list<const char*> known, const std::string& where) {
        for (auto it = item.begin(); it != item.end(); ++it) {
            bool found = false;
            for (const char* key : known) {
                found = found || it.key() == key;
            }
            if (!found) {
                findings_.Error(where + ": unknown field \"" + it.key() + "\"");
            }
        }
    }

    int Id(const json& item, const std::string& where, const std::set<int>& taken) {
        int id = Int(item, "id", where, 0, true);
        if (item.contains("id") && id == 0) {
            findings_.Error(where + ": \"id\" must not be 0");
        }
        if (taken.contains(id)) {
            findings_.Error(where + ": id " + std::to_string(id) + " is used twice");
        }
        return id;
    }

    int Int(const json& item, const char* key, const std::string& where, int fallback, bool required) {
        if (!item.contains(key)) {
            if (required) {
                findings_.Error(where + ": \"" + key + "\" is required");
            }
            return fallback;
        }
        const json& value = item[key];
        // An unsigned value read as signed would wrap: 18446744073709551615 is no -1.
        const bool inRange = value.is_number_unsigned()
                                 ? value.get<std::uint64_t>() <= INT32_MAX
                                 : value.is_number_integer() && value.get<std::int64_t>() >= INT32_MIN &&
                                       value.get<std::int64_t>() <= INT32_MAX;
        if (!inRange) {
            findings_.Error(where + ": \"" + key +
                            "\" must be a whole number from -2147483648 to 2147483647");
            return fallback;
        }
        return value.get<int>();
    }

    // A text: a string, or a list of strings that are lines of one text.
    bool Text(const json& value, std::string& out) {
        if (value.is_string()) {
            out = value.get<std::string>();
            return true;
        }
        if (value.is_array()) {
            std::vector<std::string> lines;
            for (const json& line : value) {
                if (!line.is_string()) {
                    return false;
                }
                lines.push_back(line.get<std::string>());
            }
            out = Join(lines, "\n");
            return true;
        }
        return false;
    }

    // A localized value: one text for every language, or an object with one text per language.
    Texts LocalizedField(const json& item, const char* key, const std::string& where, bool required) {
        Texts texts;
        for (const std::string& lang : languages_) {
            texts[lang] = "";
        }
        if (!item.contains(key)) {
            if (required) {
                findings_.Error(where + ": \"" + key + "\" is required");
            }
            return texts;
        }
        const json& value = item[key];
        std::string single;
        if (Text(value, single)) {
            for (const std::string& lang : languages_) {
                texts[lang] = single;
            }
            return texts;
        }
        if (!value.is_object()) {
            findings_.Error(where + ": \"" + key + "\" must be a text or an object of texts by language");
            return texts;
        }
        for (auto it = value.begin(); it != value.end(); ++it) {
            if (!texts.contains(it.key())) {
                findings_.Error(where + ": \"" + key + "\" has a text in \"" + it.key() +
                                "\", which is not a language of this content");
            } else if (!Text(it.value(), texts[it.key()])) {
                findings_.Error(where + ": \"" + key + "\" in \"" + it.key() + "\" must be a text");
            }
        }
        for (const std::string& lang : languages_) {
            if (!value.contains(lang)) {
                findings_.Error(where + ": \"" + key + "\" has no text in \"" + lang + "\"");
            }
        }
        return texts;
    }

    std::string CategoryName(int category, const std::string& lang) {
        auto found = categoryNames_.find(category);
        return found == categoryNames_.end() ? std::string() : found->second[lang];
    }

    Findings& findings_;
    const std::vector<std::string>& languages_;
    std::set<int> groupIds_, categoryIds_, poiIds_;
    std::map<int, Texts> categoryNames_;
    int nextSequence_ = 0;
};

} // namespace

std::optional<ContentSource> ReadContentSource(const std::filesystem::path& folder, Findings& findings) {
    const std::filesystem::path file = folder / "content.json";
    std::ifstream in(file);
    if (!in) {
        findings.Error("cannot read " + file.string());
        return std::nullopt;
    }
    json document;
    try {
        document = json::parse(in);
    } catch (const json::exception& e) {
        findings.Error(platform::FailureText(file.string() + " is not valid JSON: ", e));
        return std::nullopt;
    }
    int errorsBefore = findings.ErrorCount();
    if (!document.is_object()) {
        findings.Error(file.string() + ": the content is one JSON object");
        return std::nullopt;
    }
    for (auto it = document.begin(); it != document.end(); ++it) {
        if (it.key() != "format" && it.key() != "languages" && it.key() != "groups" &&
            it.key() != "categories" && it.key() != "pois") {
            findings.Error("content.json: unknown field \"" + it.key() + "\"");
        }
    }
    if (!document.contains("format") || document["format"] != 1) {
        findings.Error("content.json: \"format\" must be 1");
    }

    ContentSource source;
    source.Folder = folder;
    if (!document.contains("languages") || !document["languages"].is_array() ||
        document["languages"].empty()) {
        findings.Error("content.json: \"languages\" lists the language codes of the content");
        return std::nullopt;
    }
    for (const json& lang : document["languages"]) {
        if (!lang.is_string() || lang.get<std::string>().empty()) {
            findings.Error("content.json: every language is a code such as \"hu\"");
            return std::nullopt;
        }
        source.Languages.push_back(lang.get<std::string>());
    }

    SourceParser parser(findings, source.Languages);
    auto each = [&](const char* key, auto parse) {
        if (!document.contains(key) || !document[key].is_array()) {
            findings.Error(std::string("content.json: \"") + key + "\" is a list");
            return;
        }
        for (const json& item : document[key]) {
            if (!item.is_object()) {
                findings.Error(std::string("content.json: every entry of \"") + key + "\" is an object");
                continue;
            }
            parse(item);
        }
    };
    each("groups", [&](const json& item) { parser.ParseGroup(item, source.Rows); });
    each("categories", [&](const json& item) { parser.ParseCategory(item, source.Rows); });
    each("pois", [&](const json& item) { parser.ParsePOI(item, 0, 0, source.Rows); });

    if (findings.ErrorCount() > errorsBefore) {
        return std::nullopt;
    }
    return source;
}

} // namespace guide
