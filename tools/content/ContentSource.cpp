#include "tools/content/ContentSource.h"

#include <nlohmann/json.hpp>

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

    void ParsePOI(const json& item, int parent, int inheritedCategory, ContentRows& rows) {
        std::string where = "POI " + IdText(item);
        CheckKeys(item, {"id",     "category",    "code",    "name",     "alt",           "categoryName",
                         "image",  "position",    "map",     "opensMap", "groupChildren", "gallery",
                         "audio",  "description", "website", "action",   "video",         "ibeacon",
                         "number", "sequence",    "children"},
                  where);
        int id = Id(item, where, poiIds_);
        poiIds_.insert(id);
        int category = item.contains("category") || inheritedCategory == 0
                           ? Int(item, "category", where, 0, true)
                           : inheritedCategory;
        std::string code;
        if (!item.contains("code") || !item["code"].is_string()) {
            findings_.Error(where +
                            ": \"code\" (the visitor-facing number, as text such as \"7\") is required");
        } else {
            code = item["code"].get<std::string>();
        }
        Texts name = LocalizedField(item, "name", where, true);
        Texts alt = LocalizedField(item, "alt", where, false);
        Texts categoryName = LocalizedField(item, "categoryName", where, false);
        Texts image = LocalizedField(item, "image", where, false);
        Texts audio = LocalizedField(item, "audio", where, false);
        Texts description = LocalizedField(item, "description", where, false);
        Texts action = LocalizedField(item, "action", where, false);
        Texts video = LocalizedField(item, "video", where, false);
        Texts beacon = LocalizedField(item, "ibeacon", where, false);
        Texts number = LocalizedField(item, "number", where, false);
        Texts link, linkText;
        if (item.contains("website")) {
            const json& website = item["website"];
            if (!website.is_object()) {
                findings_.Error(where + ": \"website\" is an object with \"link\" and \"text\"");
            } else {
                CheckKeys(website, {"link", "text"}, where + " website");
                link = LocalizedField(website, "link", where + " website", true);
                linkText = LocalizedField(website, "text", where + " website", false);
            }
        }
        float x = -1, y = -1;
        if (item.contains("position")) {
            const json& position = item["position"];
            if (!position.is_array() || position.size() != 2 || !position[0].is_number() ||
                !position[1].is_number()) {
                findings_.Error(where + ": \"position\" is [x, y] in percent of the map");
            } else {
                x = position[0].get<float>();
                y = position[1].get<float>();
            }
        }
        int mapIndex = Int(item, "map", where, 0, false);
        int mapOpenIndex = Int(item, "opensMap", where, 0, false);
        int groupChilds = 0;
        if (item.contains("groupChildren")) {
            if (!item["groupChildren"].is_boolean()) {
                findings_.Error(where + ": \"groupChildren\" is true or false");
            } else {
                groupChilds = item["groupChildren"].get<bool>() ? 1 : 0;
            }
        }
        std::vector<Texts> galleryFiles, galleryCaptions;
        if (item.contains("gallery")) {
            const json& gallery = item["gallery"];
            if (!gallery.is_array()) {
                findings_.Error(where + ": \"gallery\" is a list of pictures");
            } else {
                for (size_t i = 0; i < gallery.size(); ++i) {
                    std::string pictureWhere = where + " gallery picture " + std::to_string(i + 1);
                    if (!gallery[i].is_object()) {
                        findings_.Error(pictureWhere +
                                        ": a picture is an object with \"file\" and \"caption\"");
                        continue;
                    }
                    CheckKeys(gallery[i], {"file", "caption"}, pictureWhere);
                    galleryFiles.push_back(LocalizedField(gallery[i], "file", pictureWhere, true));
                    galleryCaptions.push_back(LocalizedField(gallery[i], "caption", pictureWhere, false));
                }
            }
        }
        int sequence =
            item.contains("sequence") ? Int(item, "sequence", where, 0, true) : (nextSequence_ += 10);

        for (const std::string& lang : languages_) {
            POIs row;
            row.Id = id;
            row.Name = name[lang];
            row.Alt = alt[lang];
            row.Category = category;
            row.Image = image[lang];
            std::vector<std::string> files, captions;
            for (size_t i = 0; i < galleryFiles.size(); ++i) {
                files.push_back(galleryFiles[i][lang]);
                captions.push_back(galleryCaptions[i][lang]);
            }
            row.MediaFiles = Join(files, "|");
            row.MediaFilesTexts = Join(captions, "|");
            row.AudioGuideFile = audio[lang];
            row.CoordX = x;
            row.CoordY = y;
            row.Description = description[lang];
            row.iBeacon = beacon[lang];
            row.Codename = code;
            row.Number = number[lang];
            row.CategoryName =
                item.contains("categoryName") ? categoryName[lang] : CategoryName(category, lang);
            row.Language = lang;
            row.Parent = parent;
            row.Sequence = sequence;
            row.GroupChilds = groupChilds;
            row.Action = action[lang];
            row.WebsiteLink = link[lang];
            row.WebsiteLinkText = linkText[lang];
            row.Video = video[lang];
            row.MapIndex = mapIndex;
            row.MapOpenIndex = mapOpenIndex;
            rows.POIRows.push_back(std::move(row));
        }

        if (item.contains("children")) {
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
                ParsePOI(child, id, category, rows);
            }
        }
    }

private:
    static std::string IdText(const json& item) {
        if (item.is_object() && item.contains("id") && item["id"].is_number_integer()) {
            return std::to_string(item["id"].get<long long>());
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
        if (!value.is_number_integer() || value.get<long long>() < INT32_MIN ||
            value.get<long long>() > INT32_MAX) {
            findings_.Error(where + ": \"" + key + "\" must be a whole number");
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
        findings.Error(file.string() + " is not valid JSON: " + e.what());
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
