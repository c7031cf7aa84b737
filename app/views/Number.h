#pragma once

#include "platform/anim/TweenEngine.h"
#include "platform/core/CallbackList.h"
#include "platform/ui/Component.h"
#include "platform/ui/Image.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PropertyList.h"
#include "platform/ui/Text.h"
#include "platform/ui/WeakRef.h"

namespace guide {

class ProjectBaseController;
class ProjectNumbersViewController;

// One key of the number pad: a digit (0 to 9), the confirm key (-1) or the delete key (-2). A
// key flashes when pressed, red when a confirmed number is not found, and ignores taps for a
// moment after each one so a double tap counts once.
class Number : public platform::Component {
public:
    static void DeclareProperties(platform::PropertyList<Number>& list);

    static constexpr int Confirm = -1;
    static constexpr int Delete = -2;

    // Binds the tap and finds the display and the pad's controller.
    void EnableEvent();
    void AddNumber();

    int Value = 0;
    platform::WeakRef<platform::Image> BGImage;
    platform::WeakRef<platform::Text> TargetBox;
    ProjectNumbersViewController* NumbersController = nullptr;
    ProjectBaseController* BaseController = nullptr;
    platform::WeakRef<platform::OpacityGroup> selfCanvas;
    double lockedUntil = 0;

    static constexpr double TapGuardSeconds = 0.3;
    static constexpr double FailedGuardSeconds = 1;
    static constexpr double FlashSeconds = 0.16;
    static constexpr float FlashOpacity = 0.5f;
    static constexpr double ErrorHoldSeconds = 0.7;

protected:
    void Start() override;
    void OnEnable() override;

private:
    // Animates the key's background to the colour, holds it, then back to its colour at rest.
    void Flash(platform::Color to, double hold, bool fromRest);

    platform::CallbackSubscription click_;
    // The flash's tweens end with the background image they colour.
    platform::TweenHandle flash_;
    platform::TweenHandle flashBack_;
};

} // namespace guide
