/*
 * Turns a JSON edition file into settings, project types and projects on an AppSettingsBase. Apply
 * reads the file and hands its text to ApplyText, which checks the format first and then reads the
 * members through an ObjectReader, with a further reader for each list entry. Readers record the
 * names they are asked for, so what is left at the end can be reported as unknown. An unreadable
 * file or an unsupported format throws before the edition is touched; a wrong value is logged and
 * costs at most the setting, list or list entry it belongs to.
 */
#include "app/settings/EditionFile.h"

#include "app/settings/SiteSettings.h"
#include "platform/core/Color.h"
#include "platform/core/Failure.h"
#include "platform/core/Log.h"

#include <algorithm>
#include <fstream>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>

namespace guide {

namespace {

using nlohmann::json;
using platform::Log;

// Reads the members of one JSON object, logging each value of the wrong kind under its key. After
// a wrong value Sound() is false; unknown members are logged and ignored, so that a misspelt key
// shows in the log.
class ObjectReader {
public:
    // Keeps a reference to the object, so the parsed document must outlive the reader; origin and
    // key are copied because they only serve the log messages.
    ObjectReader(const json& object, std::string origin, std::string key)
        : object_(object), origin_(std::move(origin)), key_(std::move(key)) {}

    bool Sound() const { return sound_; }

    void Text(const char* name, std::string& out) {
        Read(name, "a text", [&](const json& v) {
            if (!v.is_string()) {
                return false;
            }
            out = v.get<std::string>();
            return true;
        });
    }
    void Flag(const char* name, bool& out) {
        Read(name, "true or false", [&](const json& v) {
            if (!v.is_boolean()) {
                return false;
            }
            out = v.get<bool>();
            return true;
        });
    }
    // Fractions are refused even when whole (2.0), and so is a number above the int range:
    // 3000000000 is logged instead of being cut down by the cast.
    void Number(const char* name, int& out, int least) {
        const std::string wanted = "a whole number from " + std::to_string(least);
        Read(name, wanted.c_str(), [&](const json& v) {
            if (!v.is_number_integer() || v.get<long long>() < least || v.get<long long>() > INT32_MAX) {
                return false;
            }
            out = static_cast<int>(v.get<long long>());
            return true;
        });
    }
    void Colour(const char* name, std::string& out) {
        Read(name, "an HTML colour (\"#rrggbb\")", [&](const json& v) {
            // The length is checked besides the parse, so the text must be exactly as long as
            // "#rrggbb"; other lengths are refused whatever the parser makes of them.
            if (!v.is_string() || v.get<std::string>().size() != 7 ||
                !platform::Color::ParseHtml(v.get<std::string>())) {
                return false;
            }
            out = v.get<std::string>();
            return true;
        });
    }
    void Colour(const char* name, platform::Color& out) {
        std::string text;
        Colour(name, text);
        // The text is still empty when the member is missing or was refused, and then out keeps
        // its default. Otherwise it has already parsed once, so the dereference has a value.
        if (!text.empty()) {
            out = *platform::Color::ParseHtml(text);
        }
    }
    void Texts(const char* name, std::vector<std::string>& out) {
        Read(name, "a list of texts", [&](const json& v) {
            // An empty list passes, since all_of holds for no elements; a caller that needs an
            // entry has to check for it.
            if (!v.is_array() ||
                !std::all_of(v.begin(), v.end(), [](const json& e) { return e.is_string(); })) {
                return false;
            }
            out = v.get<std::vector<std::string>>();
            return true;
        });
    }
    // A text per language code: {"hu": "...", "en": "..."}.
    void Localized(const char* name, std::map<std::string, std::string>& out) {
        Read(name, "an object of texts by language code", [&](const json& v) {
            if (!v.is_object() || v.empty()) {
                return false;
            }
            // Collected aside and moved at the end, so one wrong entry leaves out untouched:
            // {"hu": "A", "en": 5} is refused as a whole. An accepted object replaces the earlier
            // map and is not merged into it.
            std::map<std::string, std::string> texts;
            for (auto& [code, text] : v.items()) {
                if (!text.is_string()) {
                    return false;
                }
                texts[code] = text.get<std::string>();
            }
            out = std::move(texts);
            return true;
        });
    }
    // Marks the member as known without reading it (a caller reads it in its own way).
    const json* Member(const char* name) {
        known_.insert(name);
        auto it = object_.find(name);
        return it == object_.end() ? nullptr : &*it;
    }
    // Needed beside the readers because they pass over a missing member in silence. A member that
    // is present but null satisfies this check and is then refused by its reader as the wrong
    // kind.
    void Require(const char* name) {
        if (object_.find(name) == object_.end()) {
            Log::Warning("Edition file " + origin_ + ": " + key_ + "." + name + " is missing");
            sound_ = false;
        }
    }
    // For rules beyond the kind of a value, which the caller can test only after reading it.
    void Refuse(const char* name, const std::string& why) {
        Log::Warning("Edition file " + origin_ + ": " + key_ + "." + name + " " + why);
        sound_ = false;
    }
    // After the last member of a list entry: logs the unknown members, and the entry as left out
    // when a value was wrong; whether it is kept.
    bool Keep() const {
        // Has to follow the last read: a member read later would not be recorded yet and would be
        // logged as unknown.
        ReportUnknown();
        if (!sound_) {
            Log::Warning("Edition file " + origin_ + ": " + key_ + " is left out");
        }
        return sound_;
    }
    // Logs the members no reader asked for.
    void ReportUnknown(const std::string& why = "is not known; it is ignored") const {
        for (auto& [name, value] : object_.items()) {
            if (!known_.count(name)) {
                Log::Warning("Edition file " + origin_ + ": " + key_ + "." + name + " " + why);
            }
        }
    }

private:
    template <typename F> void Read(const char* name, const char* wanted, F&& take) {
        // Recorded before the lookup and before the value is judged, so a member of the wrong kind
        // gets one message and is not reported again as unknown.
        known_.insert(name);
        auto it = object_.find(name);
        // A missing member is no error: out keeps the value the caller put there, which makes that
        // value the default.
        if (it == object_.end()) {
            return;
        }
        if (!take(*it)) {
            Log::Warning("Edition file " + origin_ + ": " + key_ + "." + name + " must be " + wanted);
            sound_ = false;
        }
    }

    const json& object_;
    std::string origin_;
    std::string key_;
    std::set<std::string> known_;
    // Once false it stays false, so a later good value cannot bring back an entry that had a wrong
    // one.
    bool sound_ = true;
};

// A folder name below "Projects" in the packaged assets: one plain name.
bool PlainFolderName(const std::string& name) {
    // AppSettings::Path joins this name below "Projects", and the rule keeps the result there:
    // "Velmorin" passes, while "", "..", "a/b" and "/a" do not.
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
           name.find('\\') == std::string::npos;
}

// The reader's soundness is not consulted here: a wrong value is logged, that one setting keeps
// its default and the rest still apply. ServerUrl, PrivacyPolicyUrl and ProjectLoaderFile are not
// read from the file, so ApplyText reports them as unknown.
void ReadEditionSettings(ObjectReader& r, AppSettingsBase& edition) {
    r.Text("POIViewTemplate", edition.POIViewTemplate);
    r.Text("POIMarkerTemplate", edition.POIMarkerTemplate);
    // Read into a copy and stored only once it passes. The copy starts from the edition's present
    // value, so when that is empty and the file gives none, the empty name is refused and logged
    // as well.
    std::string home = edition.ProjectHomeDirectory;
    r.Text("ProjectHomeDirectory", home);
    if (PlainFolderName(home)) {
        edition.ProjectHomeDirectory = home;
    } else {
        r.Refuse("ProjectHomeDirectory", "must be one plain folder name");
    }
    r.Flag("FavoritesEnabled", edition.FavoritesEnabled);
    r.Flag("AudioGuideEnabled", edition.AudioGuideEnabled);
    r.Flag("UseNativeToasts", edition.UseNativeToasts);
    r.Flag("QRButtonEnabled", edition.QRButtonEnabled);
    r.Flag("NumbersButtonEnabled", edition.NumbersButtonEnabled);
    r.Colour("PopupViewsBackgroundColor", edition.PopupViewsBackgroundColor);
    r.Colour("MapsBackgroundColor", edition.MapsBackgroundColor);
    r.Colour("ProjectBackgroundColor", edition.ProjectBackgroundColor);
}

// Whether a list entry is an object; one that is not is logged and left out.
bool ObjectOrLeftOut(const json& value, const std::string& origin, const std::string& key, const char* what) {
    // The readers look members up by name; without this check an entry such as 5 would be logged
    // once for each required member instead of once as a whole.
    if (!value.is_object()) {
        Log::Warning("Edition file " + origin + ": " + key + " must be an object; the " + what +
                     " is left out");
    }
    return value.is_object();
}

std::optional<ProjectData> ReadProject(const json& value, const std::string& origin, const std::string& key,
                                       const std::string& appId) {
    if (!ObjectOrLeftOut(value, origin, key, "project")) {
        return std::nullopt;
    }
    ObjectReader r(value, origin, key);
    ProjectData p;
    // These two differ from the defaults of ProjectData: a project that says nothing is active and
    // has the type 1.
    p.Active = true;
    p.Type = 1;
    r.Require("Id");
    r.Require("Name");
    r.Require("Color");
    r.Require("Languages");
    r.Number("Id", p.Id, 1);
    r.Localized("Name", p.Name);
    r.Text("Place", p.Place);
    r.Text("BrandImage", p.BrandImage);
    r.Text("SplashImage", p.SplashImage);
    r.Text("LogoImage", p.LogoImage);
    r.Texts("CustomActionsInMenu", p.CustomActionsInMenu);
    r.Number("VersionCode", p.VersionCode, 0);
    r.Text("AppBuildVersion", p.AppBuildVersion);
    r.Colour("Color", p.Color);
    // Must stand between the two reads: a project without a SecondaryColor then takes its Color,
    // and one that has its own overwrites the copy.
    p.SecondaryColor = p.Color;
    r.Colour("SecondaryColor", p.SecondaryColor);
    r.Flag("HasBrandBackground", p.HasBrandBackground);
    r.Number("Type", p.Type, 0);
    r.Flag("Active", p.Active);
    r.Texts("Languages", p.Languages);
    // A missing list was already logged by Require, so only one that is present but empty is meant
    // to add this message.
    if (value.contains("Languages") && p.Languages.empty()) {
        r.Refuse("Languages", "must name at least one language");
    }
    bool online = false;
    r.Flag("Online", online);
    // The file states Online and the record stores the opposite, so a project that leaves it out
    // is offline.
    p.Offline = !online;
    r.Text("ApiUser", p.ApiUser);
    if (!r.Keep()) {
        return std::nullopt;
    }
    // The password comes from the site settings for the edition's identifier, not from the file:
    // an ApiPass member there is not read and is logged as unknown.
    p.ApiPass = SiteSettings::Current().ApiPassFor(appId);
    return p;
}

std::optional<ProjectTypeData> ReadType(const json& value, const std::string& origin,
                                        const std::string& key) {
    if (!ObjectOrLeftOut(value, origin, key, "type")) {
        return std::nullopt;
    }
    ObjectReader r(value, origin, key);
    ProjectTypeData t;
    t.Active = true;
    r.Require("Id");
    r.Require("Name");
    // A type may have the Id 0, whereas a project's Id starts at 1.
    r.Number("Id", t.Id, 0);
    r.Flag("Active", t.Active);
    r.Localized("Name", t.Name);
    if (!r.Keep()) {
        return std::nullopt;
    }
    return t;
}

// The entries of a list member, each read by read() and added unless its Id is taken.
template <typename Record, typename ReadOne>
void ReadList(ObjectReader& r, const char* name, const std::string& origin, std::vector<Record>& into,
              ReadOne&& read) {
    // Asking through Member also marks the list as known, so the closing report in ApplyText does
    // not name it.
    const json* list = r.Member(name);
    if (!list) {
        return;
    }
    if (!list->is_array()) {
        Log::Warning("Edition file " + origin + ": " + name + " must be a list; it is ignored");
        return;
    }
    for (std::size_t i = 0; i < list->size(); ++i) {
        // The index is the entry's place in the file, counting those left out, so a log line can
        // be matched to the text.
        const std::string key = std::string(name) + "[" + std::to_string(i) + "]";
        std::optional<Record> record = read((*list)[i], key);
        if (!record) {
            continue;
        }
        // Compared with what the list already holds, so built-in entries win over the file and the
        // first of two equal Ids wins. With Id 1 built in, a file listing 1, 2, 2 adds just its
        // second entry.
        auto taken =
            std::find_if(into.begin(), into.end(), [&](const Record& r) { return r.Id == record->Id; });
        if (taken != into.end()) {
            Log::Warning("Edition file " + origin + ": " + key + ": the Id " + std::to_string(record->Id) +
                         " is taken; it is left out");
            continue;
        }
        into.push_back(std::move(*record));
    }
}

} // namespace

void EditionFile::ApplyText(const std::string& text, const std::string& origin, const std::string& appId,
                            Use use, AppSettingsBase& edition) {
    // The last argument turns parse exceptions off; malformed text gives a discarded value, which
    // the next check turns into a Failure naming the file.
    json doc = json::parse(text, nullptr, false);
    if (doc.is_discarded() || !doc.is_object()) {
        throw platform::Failure("The edition file " + origin + " is not a JSON object");
    }
    ObjectReader r(doc, origin, "the edition");
    // A missing format means 1. One of the wrong kind or below 1 is logged and also read as 1,
    // while 2 throws here, before anything in the edition has changed.
    int format = 1;
    r.Number("format", format, 1);
    if (format != 1) {
        throw platform::Failure("The edition file " + origin + " has the format " + std::to_string(format) +
                                ", this guide reads format 1");
    }
    // With Additions the settings are skipped and so never marked as known, which is why the
    // closing report can describe them as belonging to the built-in edition.
    if (use == Use::WholeEdition) {
        ReadEditionSettings(r, edition);
    }
    // Appends through the shared pointers, which must not be null; another record that shares
    // these lists sees the new entries too.
    ReadList(r, "ProjectTypes", origin, *edition.ListOfProjectTypes,
             [&](const json& v, const std::string& key) { return ReadType(v, origin, key); });
    ReadList(r, "Projects", origin, *edition.ListOfProjects,
             [&](const json& v, const std::string& key) { return ReadProject(v, origin, key, appId); });
    r.ReportUnknown(use == Use::Additions ? "is a setting of the built-in edition; it is ignored"
                                          : "is not known; it is ignored");
}

void EditionFile::Apply(const std::filesystem::path& file, const std::string& appId, Use use,
                        AppSettingsBase& edition) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw platform::Failure("The edition file " + file.string() + " cannot be read");
    }
    std::stringstream buffer;
    // An empty file leaves the text empty, and ApplyText then fails because that is no JSON
    // object.
    buffer << in.rdbuf();
    ApplyText(buffer.str(), file.string(), appId, use, edition);
}

} // namespace guide
