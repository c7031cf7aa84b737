#include "tools/content/preview/PreviewPages.h"

#include "platform/core/Hash.h"

#include <map>

namespace guide {

namespace {

using nlohmann::json;

// Time for the project scene to load its lists and let its views settle.
constexpr double SettleSeconds = 2.0;

json SettleStep() {
    return {{"wait", SettleSeconds}};
}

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
    std::string Missing(const PreviewSceneProbe& sceneHas) const override {
        return sceneHas(PreviewStartScene, "") ? "" : "the guide has no project scene yet";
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

// Pages the guide opens at its start as a restore point (--open), one guide run each, in the view
// the project scene shows under the given element.
class RestoredKind : public PreviewPageKind {
public:
    RestoredKind(std::string name, std::string element, std::string view,
                 std::function<std::vector<PreviewPage>(const ContentRowList&, const std::string&)> pages)
        : name_(std::move(name)), element_(std::move(element)), view_(std::move(view)),
          pages_(std::move(pages)) {}
    std::string Name() const override { return name_; }
    std::string Missing(const PreviewSceneProbe& sceneHas) const override {
        if (!sceneHas(PreviewStartScene, "")) {
            return "the guide has no project scene yet";
        }
        return sceneHas(PreviewStartScene, element_) ? "" : "the guide's " + view_ + " is not built yet";
    }
    std::vector<PreviewPage> Pages(const ContentRowList& rows, const std::string& language) const override {
        return pages_(rows, language);
    }

private:
    std::string name_, element_, view_;
    std::function<std::vector<PreviewPage>(const ContentRowList&, const std::string&)> pages_;
};

// A page opened by "--open ENTRY" and drawn after the steps.
PreviewPage Restored(const std::string& kind, const std::string& id, const std::string& title,
                     const json& shown, const std::string& entry, json steps) {
    PreviewPage page{kind, id, title, (kind == "details" ? "poi" : kind) + "-" + id + ".png"};
    page.Steps = std::move(steps);
    page.Fingerprint = Fingerprint(shown);
    page.GuideArguments = {"--open", entry};
    return page;
}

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
            pages.push_back(Restored("list", id, row.Name, shown, "LIST," + id, json::array({SettleStep()})));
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
            json steps = json::array({SettleStep()});
            if (level > 0) {
                steps.push_back({{"tap", "Canvas/ListView/Map/MapSwitcher/Level" + std::to_string(level)}});
                steps.push_back(SettleStep());
            }
            pages.push_back(Restored("map", id, row.Name + (label.empty() ? "" : " - " + label), shown,
                                     "MAP," + std::to_string(row.Id), std::move(steps)));
            ++level;
        }
    }
    return pages;
}

// Why the guide opens no page of its own for the POI, or "" when it does: its search by id (the
// one a page's restore and the number pad use) takes top-level POIs and the children of containers
// and stairs, and leaves out stairs themselves.
std::string NoPageReason(const POIs& row, const std::map<int, const POIs*>& byId) {
    if (row.MapOpenIndex != 0) {
        return "it switches the map to level " + std::to_string(row.MapOpenIndex) +
               " and has no page of its own";
    }
    if (row.Parent == 0) {
        return "";
    }
    const std::string parent = "POI " + std::to_string(row.Parent);
    auto found = byId.find(row.Parent);
    if (found == byId.end()) {
        return "its parent, " + parent + ", is not in this language";
    }
    if (found->second->Parent != 0) {
        return "it is below " + parent + ", itself a child; the guide opens pages two levels deep only";
    }
    if (found->second->GroupChilds != 0 && found->second->MapOpenIndex == 0) {
        return "it is shown on the page of its group, " + parent;
    }
    return "";
}

// A POI's page, as the guide rebuilds it for a visitor who left the project scene on it: the
// guide is started with the page as its restore point, one process per page.
class DetailsKind : public PreviewPageKind {
public:
    std::string Name() const override { return "details"; }
    std::string Missing(const PreviewSceneProbe& sceneHas) const override {
        return sceneHas(PreviewStartScene, "") ? "" : "the guide has no project scene yet";
    }
    std::vector<PreviewPage> Pages(const ContentRowList& rows, const std::string& language) const override {
        std::map<int, const POIs*> byId;
        for (const POIs& row : rows.POIRows) {
            if (row.Language == language) {
                byId.emplace(row.Id, &row);
            }
        }
        std::vector<PreviewPage> pages;
        for (const POIs& row : rows.POIRows) {
            if (row.Language != language) {
                continue;
            }
            const std::string id = std::to_string(row.Id);
            // The page shows its children too (in a single project's page, or as rows).
            json shown = json::array({PoiJson(row)});
            for (const POIs& child : rows.POIRows) {
                if (child.Language == language && child.Parent == row.Id) {
                    shown.push_back(PoiJson(child));
                }
            }
            PreviewPage page =
                Restored("details", id, row.Codename + " " + row.Name, shown,
                         "DETAILS," + std::to_string(row.Category) + "," + id, json::array({SettleStep()}));
            page.NotDrawn = NoPageReason(row, byId);
            pages.push_back(std::move(page));
        }
        return pages;
    }
};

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
        list.push_back(std::make_unique<RestoredKind>("list", "ListView", "POI list view", ListPages));
        list.push_back(std::make_unique<RestoredKind>("map", "ListView", "map view", MapPages));
        list.push_back(std::make_unique<DetailsKind>());
        return list;
    }();
    return kinds;
}

} // namespace guide
