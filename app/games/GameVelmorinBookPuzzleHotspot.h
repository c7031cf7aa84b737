#pragma once

#include "platform/anim/TweenEngine.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/WeakRef.h"

#include <vector>

namespace platform {
class Camera2D;
}

namespace guide {

class UserActionVelmorinBookPuzzle;

// A question mark on a part of the book. A tap with the right label (one whose list position
// is in AcceptableSliderIndexes) solves it: the mark fades away, the name is written beside the
// spot in the gold text colour and leaves the slider. A wrong label makes the mark flash red.
class GameVelmorinBookPuzzleHotspot : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<GameVelmorinBookPuzzleHotspot>& list);

    bool LeftSideFix = false;
    platform::Camera2D* Cam = nullptr;
    std::vector<int> AcceptableSliderIndexes;
    UserActionVelmorinBookPuzzle* component = nullptr;
    platform::WeakRef<platform::Image> childSprite;
    platform::Color normalColor;
    platform::Color textColor;
    platform::WeakRef<platform::Element> canvas;
    bool locked = false;
    platform::Color transparent;
    platform::WeakRef<platform::Element> TargetLabels;

    // What a tap on the spot does.
    void Tapped();
    // The written name, once solved.
    platform::Element* WrittenLabel() const { return label_.Get(); }

    static constexpr double FadeSeconds = 0.5;
    static constexpr const char* LabelTemplate = "SimpleTextOnTheFlyBottomLeftAligned";

protected:
    void Start() override;

private:
    void TweenMark(platform::Color from, platform::Color to, std::function<void()> done);
    void WriteLabel(const std::string& text);

    platform::CallbackSubscription tap_;
    platform::TweenHandle markTween_;
    platform::WeakRef<platform::Element> label_;
};

} // namespace guide
