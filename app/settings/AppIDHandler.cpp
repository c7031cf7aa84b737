#include "app/settings/AppIDHandler.h"

#include "app/settings/Editions.h"

namespace guide {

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
    return ids;
}

std::unique_ptr<AppSettingsBase> AppIDHandler::GetSettingsByProjectID(const std::string& projectID) {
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

std::string AppIDHandler::GetAppIDByProjectName(const std::string& project) {
    for (auto& [name, id] : projectList()) {
        if (name == project) {
            return id;
        }
    }
    return "";
}

} // namespace guide
