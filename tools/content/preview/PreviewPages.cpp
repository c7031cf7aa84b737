#include "tools/content/preview/PreviewPages.h"

#include "platform/core/Hash.h"

namespace guide {

namespace {

using nlohmann::json;

// Time for the project scene to load its lists and let its views settle.
constexpr double SettleSeconds = 2.0;

std::string Fingerprint(const json& shown) {
    return platform::Sha256Hex(shown.dump());
}

json GroupJson(const Groups& row) {
    return {row.Id, row.Name};
}

json CategoryJson(const Categories& row) {
    return {row.Id,       row.Name, row.Alt,      row.GroupId, row.Image,   row.Map1,
            row.Map1Text, row.Map2, row.Map2Text, row.Map3,    row.Map3Text};
}

json PoiJson(const POIs& row) {
    return {row.Id,
            row.Name,
            row.Alt,
            row.Category,
            row.Image,
            row.MediaFiles,
            row.MediaFilesTexts,
            row.AudioGuideFile,
            row.CoordX,
            row.CoordY,
            row.Description,
            row.Codename,
            row.CategoryName,
            row.Parent,
            row.Sequence,
            row.GroupChilds,
            row.Action,
            row.WebsiteLink,
            row.WebsiteLinkText,
            row.Video,
            row.MapIndex,
            row.MapOpenIndex};
}

json GroupsAndCategories(const ContentRowList& rows, const std::string& language) {
    json shown = json::array();
    for (const Groups& row : rows.GroupRows) {
        if (row.Language == language) {
            shown.push_back(GroupJson(row));
        }
    }
    for (const Categories& row : rows.CategoryRows) {
        if (row.Language == language) {
            shown.push_back(CategoryJson(row));
        }
    }
    return shown;
}

// A page of the project scene, reached from its start by the given steps.
class ProjectScenePage : public PreviewPageKind {
public:
    ProjectScenePage(std::string name, std::string title, json steps)
        : name_(std::move(name)), title_(std::move(title)), steps_(std::move(steps)) {}
    std::string Name() const override { return name_; }
    std::string Missing(const std::function<bool(const std::string&)>& sceneExists) const override {
        return sceneExists(PreviewStartScene) ? "" : "the guide has no project scene yet";
    }
    std::vector<PreviewPage> Pages(const ContentRowList& rows, const std::string& language) const override {
        PreviewPage page{name_, "", title_, name_ + ".png"};
        page.Steps = steps_;
        page.Fingerprint = Fingerprint(GroupsAndCategories(rows, language));
        return {page};
    }

private:
    std::string name_, title_;
    json steps_;
};

// The views that are still to come: their pages are listed (by id, so the contact sheet has its
// final shape) with the reason they are not drawn. Building a view means giving its kind the
// steps that open it and the test of the assets that says it is there.
class PendingKind : public PreviewPageKind {
public:
    PendingKind(std::string name, std::string view,
                std::function<std::vector<PreviewPage>(const ContentRowList&, const std::string&)> pages)
        : name_(std::move(name)), view_(std::move(view)), pages_(std::move(pages)) {}
    std::string Name() const override { return name_; }
    std::string Missing(const std::function<bool(const std::string&)>&) const override {
        return "the guide's " + view_ + " is not built yet";
    }
    std::vector<PreviewPage> Pages(const ContentRowList& rows, const std::string& language) const override {
        return pages_(rows, language);
    }

private:
    std::string name_, view_;
    std::function<std::vector<PreviewPage>(const ContentRowList&, const std::string&)> pages_;
};

json PoisOf(const ContentRowList& rows, const std::string& language, int category) {
    json shown = json::array();
    for (const POIs& row : rows.POIRows) {
        if (row.Language == language && row.Category == category) {
            shown.push_back(PoiJson(row));
        }
    }
    return shown;
}

std::vector<PreviewPage> ListPages(const ContentRowList& rows, const std::string& language) {
    std::vector<PreviewPage> pages;
    for (const Categories& row : rows.CategoryRows) {
        if (row.Language == language) {
            const std::string id = std::to_string(row.Id);
            json shown = {CategoryJson(row), PoisOf(rows, language, row.Id)};
            pages.push_back({"list", id, row.Name, "list-" + id + ".png", json::array(), Fingerprint(shown)});
        }
    }
    return pages;
}

std::vector<PreviewPage> MapPages(const ContentRowList& rows, const std::string& language) {
    std::vector<PreviewPage> pages;
    for (const Categories& row : rows.CategoryRows) {
        if (row.Language != language) {
            continue;
        }
        int level = 0;
        for (const std::string* map : {&row.Map1, &row.Map2, &row.Map3}) {
            if (map->find_first_not_of(" \t\r\n") == std::string::npos) {
                break; // the maps stop at the first empty one
            }
            const std::string id = std::to_string(row.Id) + "-" + std::to_string(level);
            json shown = {CategoryJson(row), PoisOf(rows, language, row.Id), level};
            const std::string label = level == 0 ? row.Map1Text : level == 1 ? row.Map2Text : row.Map3Text;
            pages.push_back({"map", id, row.Name + (label.empty() ? "" : " - " + label), "map-" + id + ".png",
                             json::array(), Fingerprint(shown)});
            ++level;
        }
    }
    return pages;
}

std::vector<PreviewPage> DetailsPages(const ContentRowList& rows, const std::string& language) {
    std::vector<PreviewPage> pages;
    for (const POIs& row : rows.POIRows) {
        if (row.Language == language) {
            const std::string id = std::to_string(row.Id);
            json shown = json::array({PoiJson(row)});
            for (const POIs& child : rows.POIRows) {
                if (child.Language == language && child.Parent == row.Id) {
                    shown.push_back(PoiJson(child));
                }
            }
            pages.push_back({"details", id, row.Codename + " " + row.Name, "poi-" + id + ".png",
                             json::array(), Fingerprint(shown)});
        }
    }
    return pages;
}

} // namespace

const std::vector<std::unique_ptr<PreviewPageKind>>& PreviewPageKinds() {
    static const std::vector<std::unique_ptr<PreviewPageKind>> kinds = [] {
        std::vector<std::unique_ptr<PreviewPageKind>> list;
        // The home view (welcome slides, start button), and the categories page its start button opens.
        list.push_back(
            std::make_unique<ProjectScenePage>("home", "Home", json::array({{{"wait", SettleSeconds}}})));
        list.push_back(std::make_unique<ProjectScenePage>(
            "categories", "Groups and categories",
            json::array(
                {{{"wait", SettleSeconds}}, {{"tap", "Canvas/HomeView/Start"}}, {{"wait", SettleSeconds}}})));
        list.push_back(std::make_unique<PendingKind>("list", "POI list view", ListPages));
        list.push_back(std::make_unique<PendingKind>("map", "map view", MapPages));
        list.push_back(std::make_unique<PendingKind>("details", "POI details view", DetailsPages));
        return list;
    }();
    return kinds;
}

} // namespace guide
