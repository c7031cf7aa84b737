#pragma once

#include "app/widgets/ArrowButtons.h"
#include "app/widgets/SlideDots.h"
#include "platform/core/CallbackList.h"
#include "platform/core/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class Element;
}

namespace guide {

// The paged carousel: its own element is the container and every active child is a page as wide
// as the container. It reads the primary pointer itself once per frame; the pages follow a drag
// and, on release, settle on one page by sliding all pages or by fading the new page in. Optional
// extras are a dot row with a moving position dot, a page counter, previous / next buttons and an
// automatic advance. Views react to page changes through the init, before, after and finish
// events.
class Slider : public platform::Component {
public:
    // What scene and template files may set (see platform::PropertyList).
    static void DeclareProperties(platform::PropertyList<Slider>& list);

    using Pages = std::vector<platform::Element*>;
    using InitCallback = std::function<void(platform::Element* container, const Pages& pages)>;
    using SlideCallback = std::function<void(int index, platform::Element* page, const Pages& pages)>;

    // What the pages are doing.
    enum Mode { Idle = 0, FollowingPointer = 1, SettlingBySlide = 2, SettlingByFade = 3 };

    // Settings, set by the template or the owning view before the first initialization.
    bool AutoInitialize = true;
    bool MouseMoveAllowed = true;
    bool UseFadeAnimation = false;
    bool FullScreenMouseMoveNeeded = false;
    int AutoSlideInterval = 0;
    std::string SetUIColorTo;
    platform::WeakRef<platform::Element> CircleContainer;
    platform::WeakRef<platform::Element> SlideCountContainer;
    platform::WeakRef<platform::Element> PrevButton;
    platform::WeakRef<platform::Element> NextButton;
    float CircleWidth = 20;
    float InactiveUIButtonAlpha = 0.2f;

    // (Re)builds the pages, dots, counter and buttons; the page index goes back to 0.
    void Initialize(bool setButtonsAlpha, bool containerLocalPositionSetAllowed);
    void InitializeIfNeeded(bool setButtonsAlpha);

    // Programmatic moves; refused while one runs, while disabled and after ForceDisableButtons.
    void Go(int goToIndex);
    void Next() { Go(targetIndex_ + 1); }
    void Prev() { Go(targetIndex_ - 1); }
    void First() { Go(0); }
    void Last() { Go(slideCount_ - 1); }

    int GetSlideIndex() const { return targetIndex_; }
    Pages GetSlides() const;
    std::string GetContainerName() const;

    void SetAvailabilityTo(bool newStatus, bool triggerClickDown);
    void ToggleAvailability() { SetAvailabilityTo(!isEnabled_, false); }
    void ForceDisableButtons();
    void SetInactiveSlidesVisibilityTo(bool setTo);

    // One callback per event and slider, kept while the returned subscription lives; a second
    // registration while the first lives is refused (logged) and returns an empty subscription.
    [[nodiscard]] platform::CallbackSubscription OnInit(InitCallback callback);
    [[nodiscard]] platform::CallbackSubscription Before(SlideCallback callback);
    [[nodiscard]] platform::CallbackSubscription After(SlideCallback callback);
    [[nodiscard]] platform::CallbackSubscription Finish(SlideCallback callback);

    void Colorizer(const std::string& colorStr);
    void Colorizer(platform::Color setColor);

    // Whether the per-frame step runs (switched off when a settle ends while disabled).
    bool PerFrameProcessing() const { return processing_; }

    // Decides the page from the drag (or the forced page) and starts the settle.
    void CalculatePositions(bool checkRaycast);

    // Run-time state, read by views and tests.
    bool Initialized() const { return initialized_; }
    bool IsEnabled() const { return isEnabled_; }
    int SlideCount() const { return slideCount_; }
    float SlideWidth() const { return slideWidth_; }
    float SliderMaxWidth() const { return sliderMaxWidth_; }
    float CirclesStartPosition() const { return circlesStartPosition_; }
    platform::Element* CurrentCircle() const { return dots_.PositionDot(); }
    platform::OpacityGroup* CurrentCircleCanvas() const { return dots_.PositionGroup(); }
    platform::Button* UIPrevButton() const { return buttons_.Button(ArrowButtons::Prev); }
    platform::Button* UINextButton() const { return buttons_.Button(ArrowButtons::Next); }
    int MoveMode() const { return moveMode_; }
    int TargetIndex() const { return targetIndex_; }
    int PrevIndex() const { return prevIndex_; }
    // The page the next settle goes to, or -1 to decide from the drag. An owner that disables the
    // carousel where it stands sets the current page first (disabling settles it), and one that
    // lets the first drag after an initialization count sets -1.
    int ForceSliderToThisIndex() const { return forceSliderToThisIndex_; }
    void SetForceSliderToThisIndex(int index) { forceSliderToThisIndex_ = index; }
    bool DisableClickEvents() const { return disableClickEvents_; }
    bool ForceDisableBTNs() const { return forceDisableBTNs_; }
    bool ForceClickCalled() const { return forceClickCalled_; }
    double LastActionTime() const { return lastActionTime_; }

protected:
    void Start() override;
    void Update() override;

private:
    double Now() const;
    double FrameDuration() const;
    platform::Element* Page(int index) const;
    float PageX(int index) const;
    void SetPageX(int index, float x);
    bool PointerOverSlider();
    // Whether the topmost element under the pointer is an enabled button on one of the pages.
    bool PointerOnPageButton();
    bool PointerOutsideScreen() const;
    void MouseMoving();
    void FinalPositionMoverWithSlide();
    void FinalPositionMoverWithFade();
    void FinishAnimation();
    void AnimateButtons();
    void AutoAdvance();
    float CircleSlot(int index) const;
    void InitializePages();
    void InitializeCircles();
    void InitializeButtons(bool setButtonsAlpha);
    void FireInit();
    void FireSlide(platform::CallbackList<void(int, platform::Element*, const Pages&)>& event,
                   const char* failure);
    template <typename Event, typename Callback>
    platform::CallbackSubscription Register(Event& event, Callback callback, const char* failure);

    // The pages, the dots, the counter and the buttons, as the last initialization found them.
    bool initialized_ = false;
    bool isEnabled_ = false;
    bool processing_ = true;
    platform::Element* container_ = nullptr;
    std::vector<platform::WeakRef<platform::Element>> slides_;
    std::vector<platform::WeakRef<platform::OpacityGroup>> slidesCanvasGroup_;
    int slideCount_ = 0;
    float slideWidth_ = 0;
    float sliderMaxWidth_ = 20;
    float circlesStartPosition_ = 0;
    SlideDots dots_;
    platform::WeakRef<platform::Text> uiSlideCountContainer_;
    ArrowButtons buttons_;

    // The drag.
    int moveMode_ = Idle;
    float mousePosition_ = 0;
    float lastPosition_ = 0;
    float targetStartPos_ = 0;
    int slideMouseMovementPlusValue_ = 0;
    bool forceClickCalled_ = false;
    // A press that began on a button of a page; released without a drag it was the button's tap.
    bool pressOnButton_ = false;
    float pressX_ = 0;

    // The settle, and programmatic moves.
    int targetIndex_ = 0;
    int prevIndex_ = 0;
    int forceSliderToThisIndex_ = -1;
    std::vector<platform::Vec2> slidesAnimStartPositions_;
    std::optional<float> fixPosition_;
    platform::Vec2 slideFixVector_;
    double startTime_ = 0;
    float timeStep_ = 0;
    bool disableClickEvents_ = false;
    bool forceDisableBTNs_ = false;
    // The settle returns to the page already shown (fade mode brings it back rather than in).
    bool settleInPlace_ = false;
    // The after event of a decided settle is running.
    bool deciding_ = false;

    // The buttons' fade, and the last activity (the automatic advance waits for quiet).
    float animateUIPrevButtonTo_ = -1;
    float animateUINextButtonTo_ = -1;
    double animateUIButtonTime_ = 0;
    double lastActionTime_ = 0;

    platform::CallbackList<void(platform::Element*, const Pages&)> initEvent_;
    platform::CallbackList<void(int, platform::Element*, const Pages&)> beforeEvent_;
    platform::CallbackList<void(int, platform::Element*, const Pages&)> afterEvent_;
    platform::CallbackList<void(int, platform::Element*, const Pages&)> finishEvent_;
};

} // namespace guide
