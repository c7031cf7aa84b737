/*
 * Stateless helpers for the details page: they find, paint, show and lay out elements, and turn a
 * POI's data into a gallery and a page text. The element helpers accept null and then do nothing
 * or return null, so lookups can be chained without a check at each step.
 */
#include "app/views/ProjectDetailsViewParts.h"

#include "app/media/ProjectPicturePath.h"
#include "app/widgets/OpacityFader.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/ui/Button.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

namespace guide::details_view {

// Looks at the element itself, whereas TextOf also searches its children, inactive ones included.
platform::Button* ButtonOf(platform::Element* element) {
    return element ? element->GetComponent<platform::Button>() : nullptr;
}

platform::Text* TextOf(platform::Element* element) {
    return element ? element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)
                   : nullptr;
}

// An image is preferred over a text. A text takes the colour together with its alpha, while an
// image keeps its own.
void Paint(platform::Element* element, platform::Color color) {
    if (element == nullptr) {
        return;
    }
    if (auto* image = element->GetComponent<platform::Image>()) {
        // The template's own opacity stays: a band painted over a picture keeps its fade.
        image->SetColor(color.WithAlpha(image->GetColor().A));
    } else if (auto* text = element->GetComponent<platform::Text>()) {
        text->SetColor(color);
    }
}

// The alpha argument counts just for a shown element; a hidden one gets 0 and takes no taps.
void SetShown(platform::Element* element, bool shown, float alpha) {
    if (element == nullptr) {
        return;
    }
    element->SetActive(shown);
    auto& group = OpacityFader::GroupOf(*element);
    group.SetAlpha(shown ? alpha : 0);
    group.SetInteractable(shown);
    group.SetBlocksRaycasts(shown);
}

void LayOutNow(platform::Element* element) {
    if (element != nullptr) {
        platform::LayoutRebuilder::ForceRebuildLayoutImmediate(*element);
    }
}

bool HasVideo(const POIDataRow& poi) {
    return !platform::IsBlank(poi.Video);
}

// Files and Texts must stay the same length, as the slider receives them as pairs. With files a,
// b, c, one text for a, and b rejected, Files holds a and c, and Texts holds a's text and an empty
// string.
Gallery GalleryOf(const POIDataRow& poi, const ProjectData* project) {
    Gallery gallery;
    // A list with one empty name counts as no gallery, so it does not cause a warning below.
    if (poi.MediaFiles.empty() || (poi.MediaFiles.size() == 1 && poi.MediaFiles[0].empty())) {
        return gallery;
    }
    for (size_t i = 0; i < poi.MediaFiles.size(); ++i) {
        const std::string& file = poi.MediaFiles[i];
        try {
            // Called for its exception alone; the result is not used, and the name is stored as it
            // came.
            ProjectPicturePath(file, project);
        } catch (const std::exception& e) {
            platform::Log::Warning("POI gallery picture left out (POI Id: " + std::to_string(poi.Id) +
                                   "): " + e.what());
            continue;
        }
        gallery.Files.push_back(file);
        gallery.Texts.push_back(i < poi.MediaFilesTexts.size() ? poi.MediaFilesTexts[i] : std::string());
    }
    return gallery;
}

// Joins the description and, for a single project, a titled section for each child that is not
// null. An empty description adds no line break, so the text does not begin with a blank line.
std::string PageText(const POIDataRow& poi, bool singleProject) {
    std::string text = poi.Description;
    if (!text.empty()) {
        text += "\n";
    }
    if (singleProject && poi.HasChildren()) {
        for (const auto& child : *poi.Childrens) {
            if (child) {
                text += "<h1 title='" + child->Name + "'>" + child->Description + "\n";
            }
        }
    }
    return text;
}

} // namespace guide::details_view
