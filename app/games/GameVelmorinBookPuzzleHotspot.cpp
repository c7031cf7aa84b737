/*
 * Runs one mark on the book. Start looks up the puzzle's controller, the mark's picture and the
 * layer for written names, and Tapped then compares the slider's current label with the positions
 * this spot accepts. A miss flashes the mark; a hit locks the spot, removes the label from the
 * slider and passes its text to WriteLabel. The mark's colour changes all go through TweenMark,
 * which drops the previous tween before it starts another.
 */
#include "app/games/GameVelmorinBookPuzzleHotspot.h"

#include "app/games/UserActionVelmorinBookPuzzle.h"
#include "app/widgets/OpacityFader.h"
#include "platform/anim/Tween.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/scene/SceneManager.h"
#include "platform/scene/TemplateLibrary.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Text.h"
#include "platform/world2d/Camera2D.h"
#include "platform/world2d/Shape2D.h"
#include "platform/world2d/World2D.h"

#include <algorithm>
#include <string_view>

namespace guide {

namespace {

// Searches depth first, testing an element before its children, so with duplicate names the first
// one in that order wins. Gives null when nothing matches.
platform::Element* FindNamed(platform::Element& root, std::string_view name) {
    if (root.Name() == name) {
        return &root;
    }
    for (platform::Element* child : root.Children()) {
        if (platform::Element* found = FindNamed(*child, name)) {
            return found;
        }
    }
    return nullptr;
}

} // namespace

void GameVelmorinBookPuzzleHotspot::DeclareProperties(
    platform::PropertyList<GameVelmorinBookPuzzleHotspot>& list) {
    list.Property("LeftSideFix", &GameVelmorinBookPuzzleHotspot::LeftSideFix);
    list.Property("Cam", &GameVelmorinBookPuzzleHotspot::Cam);
    list.Property("AcceptableSliderIndexes", &GameVelmorinBookPuzzleHotspot::AcceptableSliderIndexes);
}

void GameVelmorinBookPuzzleHotspot::Start() {
    platform::Element* root = GetElement().Root();
    if (auto* scenes = platform::SceneManager::Current()) {
        root = &scenes->SceneRoot();
    }
    if (platform::Element* tagged = root->FindWithTag("Canvas")) {
        canvas = tagged->Weak();
        component = tagged->GetComponent<UserActionVelmorinBookPuzzle>();
    }
    // The spot's own picture is only the tap area.
    if (auto* area = GetElement().GetComponent<platform::Image>()) {
        area->SetColor(platform::Color::Clear());
    }
    if (platform::Element* mark = GetElement().Child(0)) {
        childSprite = platform::Component::WeakOf(mark->GetComponent<platform::Image>());
    }
    normalColor = childSprite ? childSprite->GetColor() : platform::Color::White();
    // Keeps the mark's own red, green and blue, so fading to it changes the opacity alone and not
    // the hue.
    transparent = {normalColor.R, normalColor.G, normalColor.B, 0};
    textColor = platform::Color::ParseHtml("#c69c58").value_or(platform::Color::White());
    if (platform::Element* labels = FindNamed(*root, "TargetLabels")) {
        TargetLabels = labels->Weak();
    }
    if (auto* shape = GetElement().GetComponent<platform::Shape2D>()) {
        // The callback holds a weak reference, so a tap that arrives after the spot is gone does
        // nothing.
        auto self = platform::Component::WeakOf(this);
        tap_ = shape->OnTap([self] {
            if (auto* spot = self.Get()) {
                spot->Tapped();
            }
        });
    }
}

void GameVelmorinBookPuzzleHotspot::TweenMark(platform::Color from, platform::Color to,
                                              std::function<void()> done) {
    // Two tweens running together would both write the mark's colour, so the earlier one is
    // cancelled first.
    platform::TweenEngine::Current().Cancel(markTween_);
    auto mark = childSprite;
    markTween_ = platform::Tween<platform::Color>(from, to, FadeSeconds)
                     .OnUpdate([mark](const platform::Color& c) {
                         if (platform::Image* image = mark.Get()) {
                             image->SetColor(c);
                         }
                     })
                     .OnComplete(std::move(done))
                     .AliveWhile(AliveToken())
                     .Start();
}

void GameVelmorinBookPuzzleHotspot::Tapped() {
    // component stays null when no element tagged "Canvas" carries the puzzle controller; a locked
    // spot is already solved.
    if (component == nullptr || locked) {
        return;
    }
    const CurrentLabel label = component->Current();
    if (label.Empty()) {
        return;
    }
    const bool fits = std::find(AcceptableSliderIndexes.begin(), AcceptableSliderIndexes.end(),
                                label.ListIndex) != AcceptableSliderIndexes.end();
    if (!fits) {
        auto self = platform::Component::WeakOf(this);
        // The flash takes two legs of FadeSeconds each, one second in all. It starts from
        // normalColor even if an earlier flash is still running, so another wrong tap restarts it
        // from the beginning. The return leg is skipped once the spot is locked, or it would bring
        // a solved mark back into view.
        TweenMark(normalColor, platform::Color::ParseHtml("#ff0000").value_or(normalColor), [self] {
            if (auto* spot = self.Get(); spot != nullptr && !spot->locked) {
                spot->TweenMark(platform::Color::ParseHtml("#ff0000").value_or(spot->normalColor),
                                spot->normalColor, {});
            }
        });
        return;
    }
    // Locked before anything else changes, so further taps and a pending return leg of the flash
    // are turned away.
    locked = true;
    component->RemoveCurrentIndex();
    // Starts from the colour shown right now, so a mark caught halfway through a red flash fades
    // out without a jump.
    TweenMark(childSprite ? childSprite->GetColor() : normalColor, transparent, {});
    WriteLabel(label.Text);
}

void GameVelmorinBookPuzzleHotspot::WriteLabel(const std::string& text) {
    platform::Element* parent = TargetLabels.Get();
    // By this point the spot is locked and the label has left the slider, so a failure here costs
    // only the written name and is logged.
    if (parent == nullptr || Cam == nullptr) {
        platform::Log::Error("GameVelmorinBookPuzzleHotspot: there is nowhere to write the label");
        return;
    }
    try {
        platform::Element* label = platform::Templates::Instantiate(LabelTemplate, *parent);
        // Both anchors sit in the parent's bottom-left corner, so the anchored position set below
        // is measured from that corner.
        label->SetAnchors({0, 0}, {0, 0});
        label->SetPivot({0, 0});
        auto* written = label->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
        if (written != nullptr) {
            written->SetText(text);
            written->SetColor(textColor);
        }
        OpacityFader::GroupOf(*label).SetAlpha(0);
        // The spot's place on the screen: its world position through the camera.
        const auto* world = GetElement().GetComponentInParent<platform::World2D>();
        // A spot inside a 2D world needs the camera to find its screen position; one outside a
        // world uses its own position directly.
        platform::Vec2 spot =
            world ? Cam->WorldToScreen(world->PositionOf(GetElement())) : GetElement().WorldPosition();
        platform::Vec2 at = parent->WorldToLocal(spot + platform::Vec2{-3, -10});
        platform::Rect parentRect = parent->LocalRect();
        // Local points are relative to the parent's origin, but the anchors count from its corner.
        // With a corner at (-400, -300), the local point (100, 50) becomes (500, 350).
        platform::Vec2 fromCorner = at - parentRect.Min();
        if (LeftSideFix) {
            if (written != nullptr) {
                written->SetAlignment(platform::TextAlignH::Right, platform::TextAlignV::Top);
            }
            // With the pivot on the right edge the name ends at the spot and extends to the left
            // of it.
            label->SetPivot({1, 0});
        }
        label->SetAnchoredPosition(fromCorner);
        label_ = label->Weak();
        OpacityFader::Fade(*label, 0, 1, FadeSeconds);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("GameVelmorinBookPuzzleHotspot label failed: ", e));
    }
}

} // namespace guide
