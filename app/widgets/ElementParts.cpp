/*
 * Small helpers that find parts of an element tree and change their text, colour, input, opacity
 * or position. Those that take a pointer accept null and do nothing, so the result of PartAt can
 * be passed straight on without a check.
 */
#include "app/widgets/ElementParts.h"

#include "app/widgets/OpacityFader.h"
#include "platform/anim/Tween.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

namespace guide {

// Follows child indexes downwards: {1, 0} is the first child of the second child. An empty path
// returns element itself, and a step that finds no child makes the result null.
platform::Element* PartAt(platform::Element* element, std::initializer_list<size_t> path) {
    for (size_t index : path) {
        if (element == nullptr) {
            return nullptr;
        }
        element = element->Child(index);
    }
    return element;
}

platform::Text* FirstText(platform::Element* element) {
    if (element == nullptr) {
        return nullptr;
    }
    return element->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
}

void SetFirstText(platform::Element* element, const std::string& text) {
    if (platform::Text* label = FirstText(element)) {
        label->SetText(text);
    }
}

void PaintFirstText(platform::Element* element, platform::Color color) {
    if (platform::Text* label = FirstText(element)) {
        label->SetColor(color);
    }
}

void PaintImage(platform::Element* element, platform::Color color) {
    if (auto* image = element ? element->GetComponent<platform::Image>() : nullptr) {
        image->SetColor(color);
    }
}

void PaintImages(platform::Element* element, platform::Color color) {
    if (element == nullptr) {
        return;
    }
    for (auto* image : element->GetComponentsInChildren<platform::Image>(platform::IncludeInactive::Yes)) {
        image->SetColor(color);
    }
}

void SetTakesInput(platform::Element* element, bool on) {
    if (element == nullptr) {
        return;
    }
    auto& group = OpacityFader::GroupOf(*element);
    group.SetInteractable(on);
    group.SetBlocksRaycasts(on);
}

void SetOpacity(platform::Element* element, float alpha) {
    if (element != nullptr) {
        // A fade still running would overwrite the new value on its next update, so it is stopped
        // first.
        OpacityFader::Stop(*element);
        OpacityFader::GroupOf(*element).SetAlpha(alpha);
    }
}

// Does nothing for an element that has no canvas.
void UpdateLayoutNow(const platform::Element& element) {
    if (auto* canvas = element.GetCanvas()) {
        canvas->UpdateLayout();
    }
}

void MoveLocal(platform::Element& element, platform::Vec2 from, platform::Vec2 to, double seconds,
               double delay, std::function<void()> done) {
    // Placed at from right away, so the element waits there during the delay instead of jumping
    // when the tween begins.
    element.SetLocalPosition(from);
    auto weak = element.Weak();
    platform::Tween<platform::Vec2>(from, to, seconds)
        .Delay(delay)
        .OnUpdate([weak](const platform::Vec2& p) {
            if (auto* e = weak.Get()) {
                e->SetLocalPosition(p);
            }
        })
        .OnComplete(std::move(done))
        .AliveWhile(element.AliveToken())
        .Start();
}

} // namespace guide
