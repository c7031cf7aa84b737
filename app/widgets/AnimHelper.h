#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform {
class Element;
}

namespace guide {

struct Vec3 {
    float X = 0, Y = 0, Z = 0;
    bool operator==(const Vec3&) const = default;
};

// Fades, moves, scrolls and scales UI elements, described by chained calls:
//
//   anim.Get(view).Alpha(1, false).After([](platform::Element* e) { ... }).Run(0);
//
// An element has at most one animation per helper; a new Run on it replaces the running one.
// Values ease towards their targets every frame and land on them in the first frame after the
// duration. Durations are seconds of frame time.
class AnimHelper : public platform::Component {
public:
    using Callback = std::function<void(platform::Element*)>;

    // One animation description.
    struct Element {
        platform::WeakRef<platform::Element> Object;
        platform::WeakRef<platform::OpacityGroup> Canvas;
        platform::WeakRef<platform::Image> Img;
        Vec3 StartPos;
        Vec3 EndPos;
        platform::WeakRef<platform::ScrollRect> SRect;
        platform::Vec2 ScrollToPos{-1, -1};
        platform::Vec2 Scale{1, 1};
        bool UseLocalPos = false;
        float Alpha = -1;
        double AlphaTime = 0;
        float AlphaSpeed = 0.3f;
        double ScaleTime = 0;
        float ScaleSpeed = 0.3f;
        float PosSpeed = 0.3f;
        float ScrollToPosSpeed = 0.3f;
        double PosTime = 0;
        double ScrollTime = 0;
        std::function<void(platform::Element*)> Callback;
        bool Finished = false;
        bool UseColorAlpha = false;
        bool InteractableDuringTheAnimation = true;
    };

    static constexpr platform::Vec2 ScrollToInvalidValue{-1, -1};
    static constexpr platform::Vec2 NoScale{-1000, -1000};

    AnimHelper& Get(platform::Element* obj);
    AnimHelper& Alpha(float alpha, bool useColorAlpha);
    AnimHelper& AlphaSpeed(float speed);
    AnimHelper& ScaleSpeed(float speed);
    AnimHelper& PositionSpeed(float speed);
    AnimHelper& ScrollSpeed(float speed);
    AnimHelper& Speed(float speed);
    AnimHelper& OverwriteSpeed(float newVal);
    // A coordinate given as +infinity keeps its current value.
    AnimHelper& GoTo(float x, float y, float z, bool useLocalPos);
    AnimHelper& LocalGoTo(float x, float y, float z);
    AnimHelper& Scale(float x, float y);
    AnimHelper& Scale(platform::Vec2 scale);
    AnimHelper& ScrollTo(platform::Vec2 targetPosition, bool transformValuesAllowed);
    AnimHelper& InteractableDuringTheAnimation(bool value);
    AnimHelper& After(Callback callback);
    AnimHelper& Run(double delaySeconds);

    // The element the chained setters change (null before the first Get).
    const std::shared_ptr<Element>& Elem() const { return elem_; }
    // The registry in registration order: one entry per UI element animated by this helper.
    const std::vector<std::shared_ptr<Element>>& Elements() const { return elements_; }
    // The registered animation of a UI element, or null.
    const Element* Find(const platform::Element* object) const;
    float GlobalSpeedOverwrite() const { return globalSpeedOverwrite_; }

    static float SmoothStep(float a, float b, float t);
    static float Lerp(float a, float b, float t);

protected:
    void Update() override;

private:
    platform::Sequence StartAfter(std::shared_ptr<Element> element, double delaySeconds);
    void Register(const std::shared_ptr<Element>& element);
    void Step(Element& element, double now);
    bool RequireCurrent(const char* operation) const;

    std::vector<std::shared_ptr<Element>> elements_;
    std::shared_ptr<Element> elem_;
    float globalSpeedOverwrite_ = -1;
};

} // namespace guide
