/*
 * Checks how the brand scene's chooser sorts an edition's projects under their types. Each case is
 * written as an edition file into a temporary folder, entered in the settings under AppId and
 * opened by a headless guide. The settings go into GuideStart's constructor, so the entry has to
 * be made before the guide is built, and the language is set before the scene loads. The test then
 * compares the slides in the category and project sliders with the lists the BrandController
 * keeps.
 */
#include "app/startup/BrandController.h"
#include "app/widgets/Slider.h"
#include "platform/net/Network.h"
#include "platform/net/SimReachability.h"
#include "platform/ui/Element.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "tests/support/GuideStart.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>

using testing_support::GuideStart;
using testing_support::TempDir;

namespace {

// The settings entry and the guide must use the same id, or the guide would not find the edition
// written here.
constexpr const char* AppId = "hu.tarvesta.chooser-test";

// A project of the edition file: online, so that it needs no packaged content.
std::string Project(int id, int type, const std::string& name) {
    // The name goes in without JSON escaping, so it must not hold a quote or a backslash.
    return R"({"Id": )" + std::to_string(id) + R"(, "Type": )" + std::to_string(type) +
           R"(, "Name": {"en": ")" + name +
           R"("}, "Place": "Aldmere", "Color": "#2f6f8f", "Languages": ["en"], "Online": true})";
}

std::string Type(int id, const std::string& name) {
    return R"({"Id": )" + std::to_string(id) + R"(, "Name": {"en": ")" + name + R"("}})";
}

// The texts of the slides the slider holds and shows.
std::vector<std::string> SlideTexts(const guide::Slider& slider, int child) {
    std::vector<std::string> texts;
    for (platform::Element* slide : slider.GetElement().Children()) {
        if (!slide->ActiveSelf()) {
            continue;
        }
        const platform::Element* part = child < 0 ? slide : slide->Child(child);
        const auto* text = part->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
        texts.push_back(text ? text->GetText() : "");
    }
    return texts;
}

// How the chooser files projects under their types, from edition files of a few shapes.
TEST(BrandChooserTest, TypesAreListedOnceWithTheirProjectsAndEmptyTypesOnlyGetACategorySlide) {
    // CategorySlides names every type in the file, TypeList only those that some project refers
    // to, both in the order of the types. In the first case "Walks" has a slide but no entry in
    // TypeList.
    struct Case {
        const char* Name;
        std::vector<std::string> Types;
        std::vector<std::string> Projects;
        std::vector<std::string> CategorySlides;
        std::vector<std::pair<int, std::string>> TypeList;
        // These are the projects of the first type in TypeList, in file order. In the first case
        // that is type 1 with projects 1 and 3, hence HARBOUR and LANTERNS.
        std::vector<std::string> FirstSlides; // the project slides shown at first
        // True only when exactly one type has projects, so there is nothing to switch to. With no
        // such type at all it stays false.
        bool CategoryButtonsDisabled;
        bool Hidden; // no type has projects: the chooser is hidden and says so
    };
    const Case cases[] = {
        {"two projects of one type, one of another, an empty type",
         {Type(1, "Exhibitions"), Type(2, "Buildings"), Type(3, "Walks")},
         {Project(1, 1, "Harbour"), Project(2, 2, "Lighthouse"), Project(3, 1, "Lanterns")},
         {"Exhibitions", "Buildings", "Walks"},
         {{1, "Exhibitions"}, {2, "Buildings"}},
         {"HARBOUR", "LANTERNS"},
         false,
         false},
        {"one type with projects",
         {Type(1, "Exhibitions"), Type(2, "Buildings")},
         {Project(1, 2, "Harbour"), Project(2, 2, "Lanterns")},
         {"Exhibitions", "Buildings"},
         {{2, "Buildings"}},
         {"HARBOUR", "LANTERNS"},
         true,
         false},
        {"types listed after the first project's type come first in their own order",
         {Type(1, "Exhibitions"), Type(2, "Buildings")},
         {Project(1, 2, "Lighthouse"), Project(2, 1, "Harbour")},
         {"Exhibitions", "Buildings"},
         {{1, "Exhibitions"}, {2, "Buildings"}},
         {"HARBOUR"},
         false,
         false},
        {"no project of a known type",
         {Type(1, "Exhibitions")},
         {Project(1, 7, "Harbour"), Project(2, 7, "Lanterns")},
         {"Exhibitions"},
         {},
         {},
         false,
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        TempDir dir;
        std::string types, projects;
        for (const std::string& t : c.Types) {
            // The comma goes before each entry but the first, as JSON allows none after the last.
            types += (types.empty() ? "" : ",") + t;
        }
        for (const std::string& p : c.Projects) {
            projects += (projects.empty() ? "" : ",") + p;
        }
        // The stream is a temporary that closes at the end of this statement, so the file is
        // complete before the guide reads it.
        std::ofstream(dir / "edition.json")
            << R"({"format": 1, "ProjectHomeDirectory": "ChooserTest", "ProjectTypes": [)" << types
            << R"(], "Projects": [)" << projects << "]}";
        guide::SiteSettings settings;
        settings.Editions[AppId] = {.EditionFile = (dir / "edition.json").string()};
        GuideStart guide(AppId, settings);
        // Declared after the guide because it uses the guide's platform, and therefore destroyed
        // before it.
        platform::Network net(guide.H().GetPlatform(), std::make_unique<platform::SimReachability>());
        guide.Prefs().SetString("SelectedLanguage", "en");
        guide.H().LoadScene("01_brand");
        guide.H().RunSeconds(0.5);
        auto& brand = *guide.H().Get("Canvas").GetComponent<guide::BrandController>();
        ASSERT_TRUE(brand.ChooserShown());
        EXPECT_FALSE(guide.H().GetPlatform().QuitRequested());

        auto& categories =
            *guide.H().Get("Canvas/SecondView/CategoryBar/CategorySlider").GetComponent<guide::Slider>();
        EXPECT_EQ(SlideTexts(categories, -1), c.CategorySlides);
        EXPECT_EQ(brand.TypeList, c.TypeList);
        std::size_t listed = 0;
        for (const auto& [type, slides] : brand.SlidesWithTypes) {
            listed += slides.size();
        }
        // The full count holds because, in the cases that are not hidden, every project names a
        // type of the file: the first case gives 2 + 1 = 3. A case that mixes known and unknown
        // types would need its own number.
        EXPECT_EQ(listed, c.Hidden ? 0u : c.Projects.size())
            << "every project of a listed type has its slide";
        auto& projectSlider = *guide.H().Get("Canvas/SecondView/ProjectSlider").GetComponent<guide::Slider>();
        // The name is read from the slide's second child. It is shown in capitals, though the file
        // has "Harbour".
        EXPECT_EQ(SlideTexts(projectSlider, 1), c.FirstSlides);
        EXPECT_EQ(categories.ForceDisableBTNs(), c.CategoryButtonsDisabled);
        // ChooserShown() is true even in this case: the chooser view is chosen, but it is made
        // fully transparent and a message takes its place.
        if (c.Hidden) {
            EXPECT_EQ(guide.H().Get("Canvas/SecondView").GetComponent<platform::OpacityGroup>()->Alpha(), 0);
            EXPECT_NE(guide.H().App().FindText("There is no content to view.",
                                               platform::HeadlessApp::TextMatch::Shown),
                      nullptr);
        }
    }
}

} // namespace
