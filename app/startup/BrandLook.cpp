/*
 * Colours and fits the pieces of a chooser slide, changing elements in place and keeping no state
 * of its own. Slide parts are found by child position, so the slide's layout and these indexes
 * must change together. Null parts are skipped, which lets callers pass on lookups without
 * checking them.
 */
#include "app/startup/BrandLook.h"

#include "app/settings/AppSettingsBase.h"
#include "app/widgets/ThemeColors.h"
#include "platform/core/Color.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <algorithm>

namespace guide {

namespace {

void Paint(platform::Element* element, const platform::Color& color) {
    if (!element) {
        return;
    }
    // The image wins when an element has both, and its text is then left alone. The present alpha
    // is kept, so recolouring cannot reveal a part that is transparent.
    if (auto* image = element->GetComponent<platform::Image>()) {
        image->SetColor(color.WithAlpha(image->GetColor().A));
    } else if (auto* text = element->GetComponent<platform::Text>()) {
        text->SetColor(color.WithAlpha(text->GetColor().A));
    }
}

} // namespace

void ColorSlide(platform::Element& slide, const ProjectData& project) {
    const auto main = platform::Color::ParseHtml(project.Color);
    // A colour that does not parse leaves the slide as it was laid out.
    if (!main) {
        return;
    }
    platform::Element* open = slide.Child(4);
    Paint(open, *main);
    if (open) {
        Paint(open->Child(0), TextColorOn(*main));
    }
    // The place, under the name, in the project colour darkened until it reads on the light card.
    Paint(slide.Child(2), platform::Mix(*main, Ink, 0.45f));
    if (platform::Element* container = slide.Child(0)) {
        Paint(container->Child(3), *main);
    }
}

platform::Text* TextIn(platform::Element* element) {
    if (!element) {
        return nullptr;
    }
    if (auto* text = element->GetComponent<platform::Text>()) {
        return text;
    }
    return element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
}

void SetAlpha(platform::Element* element, float alpha) {
    if (element) {
        element->GetOrAddComponent<platform::OpacityGroup>()->SetAlpha(alpha);
    }
}

void CoverParent(platform::Element& element, const platform::Picture& picture) {
    platform::Element* parent = element.Parent();
    if (!parent || picture.Width() <= 0 || picture.Height() <= 0) {
        return;
    }
    const platform::Vec2 box = parent->Size();
    const float w = static_cast<float>(picture.Width());
    const float h = static_cast<float>(picture.Height());
    // The larger ratio covers both sides: a 200 x 100 picture in a 400 x 300 parent gets max(2, 3)
    // = 3, so 600 x 300.
    const float scale = std::max(box.X / w, box.Y / h);
    element.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    element.SetPivot({0.5f, 0.5f});
    element.SetAnchoredPosition({0, 0});
    element.SetSize({w * scale, h * scale});
}

} // namespace guide
