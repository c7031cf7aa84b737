/*
 * Reads content.json as a stream and turns each item into one row per language, reporting problems
 * as findings instead of stopping at the first. SourceReader handles the root fields and hands
 * list items to SourceParser, which exists once the languages are known; items that arrive earlier
 * are kept as copies. SourceParser checks an item's fields, remembers ids and category names
 * across items, and passes the rows to the sink. An item without a usable id yields no rows, while
 * other faulty fields are reported and filled with a fallback.
 */
#include "tools/content/ContentSource.h"

#include "tools/content/ContentChecks.h"
#include "tools/content/JsonElementReader.h"

#include <cctype>
#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace guide {

namespace {

using rapidjson::Value;
// One text per language of the content, in the order of "languages".
using Texts = std::vector<std::string>;

// Empty parts keep their place: "a", "" and "b" joined with "|" give "a||b". Gallery captions
// depend on this to stay in step with their files.
std::string Join(const std::vector<std::string>& parts, const std::string& separator) {
    std::string joined;
    for (size_t i = 0; i < parts.size(); ++i) {
        joined += (i ? separator : "") + parts[i];
    }
    return joined;
}

// The member named key; of repeated keys the last one counts.
const Value* Member(const Value& object, const char* key) {
    // Anything but an object simply has no members, so callers need not test the type first.
    if (!object.IsObject()) {
        return nullptr;
    }
    for (auto it = object.MemberEnd(); it != object.MemberBegin();) {
        --it;
        if (it->name == key) {
            return &it->value;
        }
    }
    return nullptr;
}

// Takes the length from the value, so a text with a NUL character inside is not cut short.
std::string String(const Value& value) {
    return std::string(value.GetString(), value.GetStringLength());
}

// An item or part of one in content.json: its JSON pointer and how messages name it.
struct Where {
    std::string Pointer;
    std::string Name;
    // Extends the pointer but replaces the name: "/categories/0" with key "maps/1" becomes
    // "/categories/0/maps/1", while the caller passes the complete new name, such as "category 5
    // map 2".
    Where Sub(const std::string& key, const std::string& name) const { return {Pointer + "/" + key, name}; }
};

// Takes the rows of items that are left out, whose children are still read for their findings.
class DroppedRows : public ContentRowSink {
public:
    void AddGroup(const Groups&) override {}
    void AddCategory(const Categories&) override {}
    void AddPOI(const POIs&) override {}
};

// Keeps references to the findings, the languages and the sink, so these must outlive it, and the
// language list must not change once parsing starts. The id sets and category names build up over
// all items, so one parser has to see the whole file.
class SourceParser {
public:
    SourceParser(Findings& findings, const std::vector<std::string>& languages, ContentRowSink& rows,
                 SourcePointers* pointers)
        : findings_(findings), languages_(languages), rows_(rows), pointers_(pointers) {}

    void ParseGroup(const Value& item, const std::string& pointer) {
        Where where{pointer, "group " + IdText(item)};
        CheckKeys(item, {"id", "name"}, where);
        std::optional<int> id = Id(item, where, groupIds_);
        // Read before the id is judged, so an item with a bad id still gets the findings of its
        // other fields. ParseCategory and ReadPOI do the same.
        Texts name = LocalizedField(item, "name", where, true);
        if (!id) {
            return;
        }
        Record(RowTable::Groups, *id, pointer);
        for (size_t lang = 0; lang < languages_.size(); ++lang) {
            rows_.AddGroup({*id, name[lang], languages_[lang]});
        }
        // Id only looks an id up; adding it to the set is left to the caller, after the item is
        // accepted.
        groupIds_.insert(*id);
    }

    void ParseCategory(const Value& item, const std::string& pointer) {
        Where where{pointer, "category " + IdText(item)};
        CheckKeys(item, {"id", "group", "name", "alt", "image", "maps"}, where);
        std::optional<int> id = Id(item, where, categoryIds_);
        int group = Int(item, "group", where, 0, true);
        Texts name = LocalizedField(item, "name", where, true);
        Texts alt = LocalizedField(item, "alt", where, false);
        Texts image = LocalizedField(item, "image", where, false);
        std::vector<Texts> maps, labels;
        if (const Value* list = Member(item, "maps")) {
            // At most three, because a Categories row has the columns Map1 to Map3 and no more.
            if (!list->IsArray() || list->Size() > 3) {
                Fail(where, "maps", "\"maps\" must be a list of at most three maps",
                     "give up to three maps as [{\"image\": \"media/maps/ground.png\", \"label\": \"Ground "
                     "floor\"}]");
            } else {
                for (rapidjson::SizeType i = 0; i < list->Size(); ++i) {
                    const Value& map = (*list)[i];
                    // Pointers count from 0 and names from 1: the first map is at "maps/0" and is
                    // called "map 1".
                    Where mapWhere =
                        where.Sub("maps/" + std::to_string(i), where.Name + " map " + std::to_string(i + 1));
                    if (!map.IsObject()) {
                        Fail(mapWhere, "", "a map is an object with \"image\" and \"label\"");
                        continue;
                    }
                    CheckKeys(map, {"image", "label"}, mapWhere);
                    maps.push_back(LocalizedField(map, "image", mapWhere, true));
                    labels.push_back(LocalizedField(map, "label", mapWhere, false));
                }
            }
        }
        // Fills up to three maps with one empty text per language, so the fixed indexes below are
        // valid. With two languages and one map given, maps[1] and maps[2] are each {"", ""}. The
        // check above keeps the lists from being longer, so nothing is cut off.
        maps.resize(3, Texts(languages_.size()));
        labels.resize(3, Texts(languages_.size()));
        if (!id) {
            return;
        }
        Record(RowTable::Categories, *id, pointer);
        categoryIds_.insert(*id);
        // Kept for POIs that give no categoryName of their own; PoiRow looks the name up through
        // CategoryName.
        categoryNames_[*id] = name;
        for (size_t lang = 0; lang < languages_.size(); ++lang) {
            Categories row;
            row.Id = *id;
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
            row.Language = languages_[lang];
            rows_.AddCategory(row);
        }
    }

    // level is the item's level in the POI tree, 1 at the top. Items below the levels the app
    // reads are a finding and are not read, so no nesting can exhaust the stack.
    void ParsePOI(const Value& item, const std::string& pointer, int parent, int inheritedCategory,
                  ContentRowSink& rows, int level = 1) {
        Where where{pointer, "POI " + IdText(item)};
        // Tested before anything of the item is read, so its fields and children yield no further
        // findings.
        if (level > MaxTreeLevels) {
            Fail(where, "",
                 "it is on level " + std::to_string(level) +
                     " of the POI tree; the guide reads six levels, so it and what it holds are left out",
                 "move it up to the sixth level or above");
            return;
        }
        CheckKeys(item, {"id",     "category",    "code",    "name",     "alt",           "categoryName",
                         "image",  "position",    "map",     "opensMap", "groupChildren", "gallery",
                         "audio",  "description", "website", "action",   "video",         "ibeacon",
                         "number", "sequence",    "children"},
                  where);
        std::optional<PoiFields> poi = ReadPOI(item, where, parent, inheritedCategory);
        if (!poi) {
            // Its children are still read for their own findings; their rows are dropped, as they
            // would hang from a row that is not there.
            DroppedRows dropped;
            PoiFields orphan;
            // Without a category to inherit, each child lacking its own would be reported for a
            // category that its parent does give. The parent's own value is taken if it is an
            // integer; otherwise the inherited one stays.
            orphan.Category = inheritedCategory;
            if (const Value* category = Member(item, "category"); category && category->IsInt()) {
                orphan.Category = category->GetInt();
            }
            // The ids of these children still count as taken, so a later POI reusing one is
            // reported.
            ParseChildren(item, where, orphan, dropped, level);
            return;
        }
        Record(RowTable::POIs, poi->Id, pointer);
        for (size_t lang = 0; lang < languages_.size(); ++lang) {
            // With three languages, this sends three rows that differ in their texts and share the
            // id, the position and the other numbers.
            rows.AddPOI(PoiRow(*poi, lang));
        }
        ParseChildren(item, where, *poi, rows, level);
    }

    // The real sink, for the items at the top of the tree, whose caller has to name one.
    ContentRowSink& Rows() { return rows_; }

private:
    // A POI as the source gives it, before it is spread over one row per language.
    struct PoiFields {
        int Id = 0;
        int Parent = 0;
        int Category = 0;
        std::string Code;
        Texts Name, Alt, CategoryName, Image, Audio, Description, Action, Video, Beacon, Number;
        // Tells a missing categoryName from an empty one: only a missing one is replaced by the
        // category's name.
        bool HasCategoryName = false;
        Texts Link, LinkText;
        // Both stay -1 for a POI without a valid position.
        float X = -1, Y = -1;
        int MapIndex = 0;
        int MapOpenIndex = 0;
        int GroupChilds = 0;
        // Indexed by picture, then by language. Entry i of both lists belongs to the same picture.
        std::vector<Texts> GalleryFiles, GalleryCaptions;
        int Sequence = 0;
    };

    // The fields are read in this order so that the findings keep the order of the source.
    // Nothing when the item has no usable id (reported); its other fields are still checked.
    std::optional<PoiFields> ReadPOI(const Value& item, const Where& where, int parent,
                                     int inheritedCategory) {
        PoiFields poi;
        std::optional<int> id = Id(item, where, poiIds_);
        poi.Id = id.value_or(0);
        // Added before the children are read, so a child that repeats its parent's id is reported
        // as a duplicate.
        if (id) {
            poiIds_.insert(*id);
        }
        poi.Parent = parent;
        // A category is required only where none is inherited, which includes the top level. A
        // child of a POI in category 5 may leave it out and gets 5, or give its own, which then
        // passes to its children.
        poi.Category = Member(item, "category") || inheritedCategory == 0
                           ? Int(item, "category", where, 0, true)
                           : inheritedCategory;
        poi.Code = ReadCode(item, where);
        poi.Name = LocalizedField(item, "name", where, true);
        poi.Alt = LocalizedField(item, "alt", where, false);
        poi.CategoryName = LocalizedField(item, "categoryName", where, false);
        poi.HasCategoryName = Member(item, "categoryName") != nullptr;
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
        // POIs without a sequence are numbered 10, 20, 30 in reading order, with one counter for
        // the whole tree: a POI gets 10, its first child 20 and the next child 30. A given
        // sequence does not move the counter, and the gaps leave values such as 15 free for it.
        poi.Sequence =
            Member(item, "sequence") ? Int(item, "sequence", where, 0, true) : (nextSequence_ += 10);
        if (!id) {
            return std::nullopt;
        }
        return poi;
    }

    std::string ReadCode(const Value& item, const Where& where) {
        const Value* code = Member(item, "code");
        // A bare number is refused, as a code is text: "07" and "7" are different codes, which a
        // number could not express. After the finding the code is empty.
        if (!code || !code->IsString()) {
            Fail(where, "code", "\"code\" (the number visitors see and type) is required",
                 "give it as text, such as \"code\": \"7\"");
            return {};
        }
        return String(*code);
    }

    void ReadWebsite(const Value& item, const Where& where, PoiFields& poi) {
        const Value* website = Member(item, "website");
        if (!website) {
            // Still one entry per language, because PoiRow reads Link and LinkText for each of
            // them.
            poi.Link = poi.LinkText = Texts(languages_.size());
            return;
        }
        if (!website->IsObject()) {
            Fail(where, "website", "\"website\" is an object with \"link\" and \"text\"");
            poi.Link = poi.LinkText = Texts(languages_.size());
            return;
        }
        const Where site = where.Sub("website", where.Name + " website");
        CheckKeys(*website, {"link", "text"}, site);
        // Required within website, so an object holding nothing but a text is reported.
        poi.Link = LocalizedField(*website, "link", site, true);
        poi.LinkText = LocalizedField(*website, "text", site, false);
    }

    void ReadPosition(const Value& item, const Where& where, PoiFields& poi) {
        const Value* position = Member(item, "position");
        if (!position) {
            return;
        }
        // The size is tested before the elements are touched. Whole numbers and fractions both
        // pass, and the range is not checked here.
        if (!position->IsArray() || position->Size() != 2 || !(*position)[0].IsNumber() ||
            !(*position)[1].IsNumber()) {
            Fail(where, "position", "\"position\" is [x, y] in percent of the map",
                 "write it as [x, y], such as [40, 25] for 40 % from the left and 25 % from the top");
            return;
        }
        poi.X = static_cast<float>((*position)[0].GetDouble());
        poi.Y = static_cast<float>((*position)[1].GetDouble());
    }

    int ReadGroupChildren(const Value& item, const Where& where) {
        const Value* value = Member(item, "groupChildren");
        if (!value) {
            return 0;
        }
        if (!value->IsBool()) {
            Fail(where, "groupChildren", "\"groupChildren\" is true or false");
            return 0;
        }
        // Stored as 1 or 0, since the GroupChilds column is an INTEGER.
        return value->GetBool() ? 1 : 0;
    }

    void ReadGallery(const Value& item, const Where& where, PoiFields& poi) {
        const Value* gallery = Member(item, "gallery");
        if (!gallery) {
            return;
        }
        if (!gallery->IsArray()) {
            Fail(where, "gallery", "\"gallery\" is a list of pictures",
                 "write it as [{\"file\": \"media/x.jpg\", \"caption\": \"...\"}]");
            return;
        }
        for (rapidjson::SizeType i = 0; i < gallery->Size(); ++i) {
            const Value& picture = (*gallery)[i];
            Where pictureWhere = where.Sub("gallery/" + std::to_string(i),
                                           where.Name + " gallery picture " + std::to_string(i + 1));
            if (!picture.IsObject()) {
                Fail(pictureWhere, "", "a picture is an object with \"file\" and \"caption\"");
                // Leaves out both the file and the caption, so the two lists keep equal length.
                continue;
            }
            CheckKeys(picture, {"file", "caption"}, pictureWhere);
            poi.GalleryFiles.push_back(LocalizedField(picture, "file", pictureWhere, true));
            // A picture without a caption still adds empty texts, which hold its place in the
            // caption list.
            poi.GalleryCaptions.push_back(LocalizedField(picture, "caption", pictureWhere, false));
        }
    }

    // Picks one language out of the fields; lang is an index into languages_ and into each Texts
    // alike.
    POIs PoiRow(const PoiFields& poi, size_t lang) {
        POIs row;
        row.Id = poi.Id;
        row.Name = poi.Name[lang];
        row.Alt = poi.Alt[lang];
        row.Category = poi.Category;
        row.Image = poi.Image[lang];
        // Turns the lists from picture-first to this language's texts. Files a.jpg and b.jpg, of
        // which only the second has the caption Hall, become "a.jpg|b.jpg" and "|Hall", so
        // splitting both at "|" pairs them again.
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
        // An explicit categoryName wins even when its text is empty.
        row.CategoryName = poi.HasCategoryName ? poi.CategoryName[lang] : CategoryName(poi.Category, lang);
        row.Language = languages_[lang];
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

    // Hands the parent's id and category down and adds one to the level, which is what bounds the
    // recursion in ParsePOI. A faulty child is reported and skipped; its siblings are still read.
    void ParseChildren(const Value& item, const Where& where, const PoiFields& poi, ContentRowSink& rows,
                       int level) {
        const Value* children = Member(item, "children");
        if (!children) {
            return;
        }
        if (!children->IsArray()) {
            Fail(where, "children", "\"children\" is a list of POIs");
            return;
        }
        for (rapidjson::SizeType i = 0; i < children->Size(); ++i) {
            const Value& child = (*children)[i];
            // The third child of the first POI is at "/pois/0/children/2".
            const std::string pointer = where.Pointer + "/children/" + std::to_string(i);
            if (!child.IsObject()) {
                Fail({pointer, where.Name + " child " + std::to_string(i + 1)}, "",
                     "every child is a POI object");
                continue;
            }
            ParsePOI(child, pointer, poi.Id, poi.Category, rows, level + 1);
        }
    }

    // Also prints integers too large for a row's id, such as 3000000000, so that the message about
    // the range names the number in the file.
    static std::string IdText(const Value& item) {
        const Value* id = Member(item, "id");
        if (id && id->IsInt64()) {
            return std::to_string(id->GetInt64());
        }
        if (id && id->IsUint64()) {
            return std::to_string(id->GetUint64());
        }
        return "(without id)";
    }

    // Needs an object, which callers make sure of before the call. Each unknown member gets its
    // own finding, listing the names allowed at that place.
    void CheckKeys(const Value& item, std::initializer_list<const char*> known, const Where& where) {
        for (auto it = item.MemberBegin(); it != item.MemberEnd(); ++it) {
            bool found = false;
            for (const char* key : known) {
                found = found || it->name == key;
            }
            if (!found) {
                std::string fields;
                for (const char* key : known) {
                    fields += (fields.empty() ? "" : ", ") + std::string(key);
                }
                const std::string name = String(it->name);
                Fail(where, name, "unknown field \"" + name + "\"", "use one of: " + fields);
            }
        }
    }

    // The item's id, or nothing when it has none that rows can carry (reported).
    std::optional<int> Id(const Value& item, const Where& where, const std::unordered_set<int>& taken) {
        // Int returns 0 both for a failure and for a given 0, so the error count tells them apart.
        // A missing or malformed id is thus reported once, and only a real 0 gets the message
        // below.
        const int errors = findings_.ErrorCount();
        int id = Int(item, "id", where, 0, true);
        if (findings_.ErrorCount() > errors) {
            return std::nullopt;
        }
        if (id == 0) {
            Fail(where, "id", "\"id\" must not be 0",
                 "give it a number other than 0 that no other item of its kind has");
            return std::nullopt;
        }
        if (taken.contains(id)) {
            Fail(where, "id", "id " + std::to_string(id) + " is used twice",
                 "give each item its own id; visitors' marks and statistics refer to it");
            return std::nullopt;
        }
        return id;
    }

    // required matters only when the field is missing. A value of the wrong kind is reported
    // either way, and the result is then fallback.
    int Int(const Value& item, const char* key, const Where& where, int fallback, bool required) {
        const Value* value = Member(item, key);
        if (!value) {
            if (required) {
                Fail(where, key, std::string("\"") + key + "\" is required",
                     std::string("add \"") + key + "\"");
            }
            return fallback;
        }
        // A number written with a fraction, even 7.0, is not an integer to RapidJSON and is
        // refused.
        if (!value->IsInt()) { // an integer within 32 bits
            Fail(where, key,
                 std::string("\"") + key + "\" must be a whole number from -2147483648 to 2147483647",
                 "write a whole number in that range, without quotes");
            return fallback;
        }
        return value->GetInt();
    }

    // A text: a string, or a list of strings that are lines of one text.
    static bool Text(const Value& value, std::string& out) {
        if (value.IsString()) {
            out = String(value);
            return true;
        }
        if (value.IsArray()) {
            std::vector<std::string> lines;
            for (const Value& line : value.GetArray()) {
                if (!line.IsString()) {
                    return false;
                }
                lines.push_back(String(line));
            }
            out = Join(lines, "\n");
            return true;
        }
        return false;
    }

    // Returns the number of languages when the name is none of them, so the caller must test for
    // that before using it as an index.
    size_t LanguageIndex(const Value& name) const {
        for (size_t i = 0; i < languages_.size(); ++i) {
            if (name == languages_[i].c_str()) {
                return i;
            }
        }
        return languages_.size();
    }

    // A localized value: one text for every language, or an object with one text per language.
    Texts LocalizedField(const Value& item, const char* key, const Where& where, bool required) {
        // Sized up front, so each way out of this method returns one entry per language and
        // callers can index by language without a check.
        Texts texts(languages_.size());
        const Value* value = Member(item, key);
        if (!value) {
            if (required) {
                Fail(where, key, std::string("\"") + key + "\" is required",
                     std::string("add \"") + key + "\"");
            }
            return texts;
        }
        std::string single;
        // Has to come before the object test, since a list of lines is a text too and no error.
        if (Text(*value, single)) {
            for (std::string& text : texts) {
                text = single;
            }
            return texts;
        }
        if (!value->IsObject()) {
            // front() relies on ReadLanguages making no parser for an empty list.
            Fail(where, key, std::string("\"") + key + "\" must be a text or an object of texts by language",
                 "write one text for every language, or {\"" + languages_.front() + "\": \"...\", ...}");
            return texts;
        }
        // With languages hu and en, {"en": "Hall", "hu": "Terem"} gives {"Terem", "Hall"}: the
        // language list sets the order, not the object.
        for (auto it = value->MemberBegin(); it != value->MemberEnd(); ++it) {
            const std::string language = String(it->name);
            size_t lang = LanguageIndex(it->name);
            if (lang == languages_.size()) {
                Fail(where, std::string(key) + "/" + language,
                     std::string("\"") + key + "\" has a text in \"" + language +
                         "\", which is not a language of this content",
                     "remove it, or add \"" + language + "\" to \"languages\"");
            } else if (!Text(it->value, texts[lang])) {
                Fail(where, std::string(key) + "/" + language,
                     std::string("\"") + key + "\" in \"" + language + "\" must be a text");
            }
        }
        // Once a field is given by language, a text is demanded for each of them, even if the
        // field itself is optional. Otherwise a visitor in one language would silently see
        // nothing.
        for (const std::string& lang : languages_) {
            if (!Member(*value, lang.c_str())) {
                Fail(where, key, std::string("\"") + key + "\" has no text in \"" + lang + "\"",
                     "add the \"" + lang + "\" text");
            }
        }
        return texts;
    }

    // Knows the categories parsed so far. Any other id gives an empty name and no finding here.
    std::string CategoryName(int category, size_t lang) const {
        auto found = categoryNames_.find(category);
        return found == categoryNames_.end() ? std::string() : found->second[lang];
    }

    // An error at the item's field (or the item itself for an empty key), named in the text.
    void Fail(const Where& where, const std::string& key, const std::string& text, std::string hint = {}) {
        findings_.Add(FindingLevel::Error,
                      {"content.json", key.empty() ? where.Pointer : where.Pointer + "/" + key},
                      where.Name + ": " + text, std::move(hint));
    }

    void Record(RowTable table, int id, const std::string& pointer) {
        // Callers that do not need to find a row's place in the source pass null.
        if (pointers_) {
            (*pointers_)[{table, id}] = pointer;
        }
    }

    Findings& findings_;
    const std::vector<std::string>& languages_;
    ContentRowSink& rows_;
    SourcePointers* pointers_;
    // One set per kind, so a group, a category and a POI may share the number 1.
    std::unordered_set<int> groupIds_, categoryIds_, poiIds_;
    std::unordered_map<int, Texts> categoryNames_;
    int nextSequence_ = 0;
};

// What the parser reads of an item lies within a few dozen levels (six POI levels of an object
// and a list each, and the fields of the deepest); a waiting item is kept to that depth, so that
// copying it cannot recurse as deep as a hostile file nests.
constexpr int KeptDepth = 64;

// depth counts the containers that may still be opened. Objects and lists met at 0 become null,
// while plain values are copied at any depth. The item takes level 1 and each POI level two more,
// so a sixth-level POI is at 11 and the lines of a picture's caption at 15, well inside KeptDepth.
void CopyShallow(const Value& from, Value& to, rapidjson::Document::AllocatorType& allocator, int depth) {
    if (from.IsObject() && depth > 0) {
        to.SetObject();
        for (auto it = from.MemberBegin(); it != from.MemberEnd(); ++it) {
            Value name(it->name, allocator), value;
            CopyShallow(it->value, value, allocator, depth - 1);
            // Appends without merging, so repeated keys survive in order and Member still finds
            // the last.
            to.AddMember(name, value, allocator);
        }
    } else if (from.IsArray() && depth > 0) {
        to.SetArray();
        for (const Value& element : from.GetArray()) {
            Value value;
            CopyShallow(element, value, allocator, depth - 1);
            to.PushBack(value, allocator);
        }
    } else if (from.IsObject() || from.IsArray()) {
        to.SetNull();
    } else {
        to.CopyFrom(from, allocator);
    }
}

// The root object, read as it streams past. Items wait only when they arrive before what they
// depend on (the languages; for POIs, the categories whose names they take), which a file
// written in the usual order of its fields never makes them do.
class SourceReader {
public:
    SourceReader(const std::filesystem::path& file, Findings& findings, ContentRowSink& rows,
                 SourcePointers* pointers)
        : file_(file), findings_(findings), rows_(rows), pointers_(pointers) {}

    // Returns the languages once they are usable, even if findings were added, so callers have to
    // look at the findings as well. Items are parsed while the file is being read, so rows may
    // already have reached the sink when a later syntax error makes this return nothing.
    std::optional<std::vector<std::string>> Read() {
        JsonElementReader::Handlers handlers;
        handlers.Field = [&](const std::string& key, const Value& value) { Field(key, value); };
        handlers.Element = [&](const std::string& list, const Value& item) { Element(list, item); };
        handlers.ListEnd = [&](const std::string& list) {
            if (list == "categories") {
                categoriesDone_ = true;
                Flush();
            }
        };
        JsonElementReader::Result result =
            JsonElementReader::Read(file_, {"groups", "categories", "pois"}, handlers);
        if (!result.Ok()) {
            findings_.Add(FindingLevel::Error, {"content.json", ErrorLine(result.Error)},
                          "not valid JSON: " + result.Error,
                          "mend the JSON syntax there (a missing comma or quote)");
            return std::nullopt;
        }
        if (!result.RootIsObject) {
            Fail("", "the content is one JSON object", "start from the example in docs/editor-guide.md");
            return std::nullopt;
        }
        if (!seenFormat_) {
            Fail("/format", "\"format\" must be 1");
        }
        // A faulty list has already been reported by ReadLanguages; this covers a file without
        // one.
        if (!languagesFailed_ && !parser_) {
            Fail("/languages", "\"languages\" lists the language codes of the content",
                 "such as [\"hu\", \"en\"]");
        }
        if (!parser_) {
            return std::nullopt;
        }
        categoriesDone_ = true;
        Flush();
        for (const char* list : {"groups", "categories", "pois"}) {
            if (!lists_.contains(list)) {
                NotAList(list);
            }
        }
        return languages_;
    }

private:
    void Field(const std::string& key, const Value& value) {
        if (key == "format") {
            seenFormat_ = true;
            // Compared as a double, so 1 and 1.0 are both accepted.
            if (!value.IsNumber() || value.GetDouble() != 1.0) {
                Fail("/format", "\"format\" must be 1");
            }
        } else if (key == "languages") {
            ReadLanguages(value);
        } else if (key == "groups" || key == "categories" || key == "pois") {
            // Not an array, or the reader would have given its elements one by one.
            lists_.insert(key);
            NotAList(key);
            categoriesDone_ = categoriesDone_ || key == "categories";
        } else {
            Fail("/" + key, "unknown field \"" + key + "\"",
                 "use one of: format, languages, groups, categories, pois");
        }
    }

    void ReadLanguages(const Value& value) {
        if (!value.IsArray() || value.Empty()) {
            Fail("/languages", "\"languages\" lists the language codes of the content",
                 "such as [\"hu\", \"en\"]");
            // Makes Element drop the items that follow, as their texts cannot be matched to
            // languages, and keeps Read from reporting the list again.
            languagesFailed_ = true;
            return;
        }
        for (const Value& lang : value.GetArray()) {
            if (!lang.IsString() || lang.GetStringLength() == 0) {
                Fail("/languages", "every language is a code such as \"hu\"");
                languagesFailed_ = true;
                return;
            }
            languages_.push_back(String(lang));
        }
        // Created only after the list is complete, because the parser keeps a reference to it and
        // sizes every text by it. Items that were waiting for the languages can be parsed from
        // here on.
        parser_ = std::make_unique<SourceParser>(findings_, languages_, rows_, pointers_);
        Flush();
    }

    void Element(const std::string& list, const Value& item) {
        lists_.insert(list);
        // Counted for every element, parsed or not, so pointers match the positions in the file.
        const std::string pointer = "/" + list + "/" + std::to_string(next_[list]++);
        if (languagesFailed_) {
            return;
        }
        if (!parser_ || (list == "pois" && !categoriesDone_) || !waiting_.empty()) {
            auto copy = std::make_unique<rapidjson::Document>();
            CopyShallow(item, *copy, copy->GetAllocator(), KeptDepth);
            waiting_.push_back({list, pointer, std::move(copy)});
            return;
        }
        Parse(list, pointer, item);
    }

    // Parses the waiting items whose turn has come, keeping their order.
    void Flush() {
        if (!parser_) {
            return;
        }
        while (!waiting_.empty() && (waiting_.front().List != "pois" || categoriesDone_)) {
            Parse(waiting_.front().List, waiting_.front().Pointer, *waiting_.front().Item);
            waiting_.pop_front();
        }
    }

    void Parse(const std::string& list, const std::string& pointer, const Value& item) {
        if (!item.IsObject()) {
            Fail(pointer, "every entry of \"" + list + "\" is an object");
        } else if (list == "groups") {
            parser_->ParseGroup(item, pointer);
        } else if (list == "categories") {
            parser_->ParseCategory(item, pointer);
        } else {
            // Parent 0 and category 0 mark the top of the tree, where a POI has to name its
            // category; the level starts at its default of 1.
            parser_->ParsePOI(item, pointer, 0, 0, parser_->Rows());
        }
    }

    void NotAList(const std::string& list) {
        Fail("/" + list, "\"" + list + "\" is a list", "write it as [ ... ], also when it is empty");
    }

    void Fail(const std::string& pointer, const std::string& text, std::string hint = {}) {
        findings_.Add(FindingLevel::Error, {"content.json", pointer}, text, std::move(hint));
    }

    // "line N" of the reader's "parse error at line N, column M: ...".
    static std::string ErrorLine(const std::string& error) {
        const size_t at = error.find("line ");
        if (at == std::string::npos) {
            return "";
        }
        size_t end = at + 5;
        // isdigit is undefined for negative values, hence the cast.
        while (end < error.size() && std::isdigit(static_cast<unsigned char>(error[end]))) {
            ++end;
        }
        return error.substr(at, end - at);
    }

    // Each waiting item owns its document and allocator, so removing it from the queue frees its
    // memory at once.
    struct Waiting {
        std::string List;
        std::string Pointer;
        std::unique_ptr<rapidjson::Document> Item;
    };

    const std::filesystem::path& file_;
    Findings& findings_;
    ContentRowSink& rows_;
    SourcePointers* pointers_;
    std::map<std::string, size_t> next_; // the index of each list's next element
    std::vector<std::string> languages_;
    // Declared after languages_, which it refers to, so it is destroyed first.
    std::unique_ptr<SourceParser> parser_;
    std::deque<Waiting> waiting_;
    std::set<std::string> lists_;
    bool seenFormat_ = false;
    bool languagesFailed_ = false;
    bool categoriesDone_ = false;
};

} // namespace

std::optional<std::vector<std::string>> ReadContentSource(const std::filesystem::path& folder,
                                                          Findings& findings, ContentRowSink& rows,
                                                          SourcePointers* pointers) {
    const std::filesystem::path file = folder / "content.json";
    std::error_code ec;
    // The error_code form reports a missing or unreachable file as false instead of throwing.
    if (!std::filesystem::is_regular_file(file, ec)) {
        findings.Add(FindingLevel::Error, {"content.json", ""}, "cannot read " + file.string(),
                     "a source folder holds content.json and the media it names");
        return std::nullopt;
    }
    // The reader keeps a reference to file, which lives until Read has returned.
    return SourceReader(file, findings, rows, pointers).Read();
}

} // namespace guide
