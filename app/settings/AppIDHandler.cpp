/*
 * Maps app IDs to edition settings, drawing on a built-in table and on site editions named in a
 * JSON settings file. Listing reads the settings file directly, while creating an edition asks the
 * current SiteSettings for its edition file, so a listed ID can still yield null when that file
 * fails to apply. Callers own the returned settings and must check for null.
 */
#include "app/settings/AppIDHandler.h"

#include "app/settings/EditionFile.h"
#include "app/settings/Editions.h"
#include "app/settings/SiteSettings.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

namespace guide {

namespace fs = std::filesystem;

const std::vector<std::pair<std::string, std::string>>& AppIDHandler::projectList() {
    static const std::vector<std::pair<std::string, std::string>> list = {
        {"Velmorin", "hu.tarvesta.velmorinov"},
        {"OstrevanAbbey", "hu.tarvesta.ostrevanabbey"},
        {"OstrevanJubilee", "hu.tarvesta.ostrevanjubilee"},
    };
    return list;
}

std::vector<std::string> AppIDHandler::AppIDs() {
    std::vector<std::string> ids;
    for (const auto& [name, id] : projectList()) {
        ids.push_back(id);
    }
    // Before a program has read its options, the settings file at its usual place tells which site
    // editions exist; a file that cannot be read names none.
    fs::path file = SiteSettings::DefaultFile();
    if (file.empty()) {
        file = platform::Paths::Resolve("").AssetsDir / "settings" / "guide-settings.json";
    }
    std::ifstream in(file, std::ios::binary);
    // With exceptions turned off, malformed JSON gives a discarded value and an unopened file
    // gives null; neither is an object, so just the built-in IDs remain.
    const nlohmann::json doc = in ? nlohmann::json::parse(in, nullptr, false) : nlohmann::json();
    if (doc.is_object() && doc.contains("Editions") && doc["Editions"].is_object()) {
        for (const auto& [id, edition] : doc["Editions"].items()) {
            const bool described = edition.is_object() && edition.contains("EditionFile") &&
                                   edition["EditionFile"].is_string() &&
                                   !edition["EditionFile"].get<std::string>().empty();
            // An entry for a built-in ID, such as "hu.tarvesta.velmorinov", adds projects to it,
            // so the ID must not be listed twice.
            if (described && std::find(ids.begin(), ids.end(), id) == ids.end()) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

namespace {

// The IDs repeat those in projectList(), so a new built-in edition needs an entry in both places.
std::unique_ptr<AppSettingsBase> BuiltInEdition(const std::string& projectID) {
    if (projectID == "hu.tarvesta.velmorinov") {
        return std::make_unique<Velmorin>();
    }
    if (projectID == "hu.tarvesta.ostrevanabbey") {
        return std::make_unique<OstrevanAbbey>();
    }
    if (projectID == "hu.tarvesta.ostrevanjubilee") {
        return std::make_unique<OstrevanJubilee>();
    }
    return nullptr;
}

} // namespace

std::unique_ptr<AppSettingsBase> AppIDHandler::GetSettingsByProjectID(const std::string& projectID) {
    std::unique_ptr<AppSettingsBase> edition = BuiltInEdition(projectID);
    const std::filesystem::path file = SiteSettings::Current().EditionFileFor(projectID);
    if (file.empty()) {
        return edition;
    }
    // A site's edition file describes an edition of its own, or adds projects to a built-in one.
    const bool builtIn = edition != nullptr;
    if (!builtIn) {
        edition = std::make_unique<AppSettingsBase>();
    }
    try {
        EditionFile::Apply(file, projectID,
                           builtIn ? EditionFile::Use::Additions : EditionFile::Use::WholeEdition, *edition);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("AppIDHandler: ", e));
        // Apply changes the edition in place and may have thrown halfway, so a built-in one is
        // made afresh without additions; a site's own edition has nothing to fall back on.
        return builtIn ? BuiltInEdition(projectID) : nullptr;
    }
    return edition;
}

// Matches the exact, case-sensitive name among the built-in editions alone: "Velmorin" gives
// "hu.tarvesta.velmorinov", while a site edition's name gives an empty string.
std::string AppIDHandler::GetAppIDByProjectName(const std::string& project) {
    for (auto& [name, id] : projectList()) {
        if (name == project) {
            return id;
        }
    }
    return "";
}

} // namespace guide
