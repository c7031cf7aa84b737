#pragma once

#include "platform/core/Color.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <map>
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

    // Run-time state.
    bool Initialized = false;
    bool IsEnabled = false;
    platform::Element* Container = nullptr;
    std::vector<platform::WeakRef<platform::Element>> Slides;
    std::vector<platform::WeakRef<platform::OpacityGroup>> SlidesCanvasGroup;
    std::vector<platform::Vec2> SlidesAnimStartPositions;
    int SlideCount = 0;
    float SlideWidth = 0;
    float SliderMaxWidth = 20;
    float CirclesStartPosition = 0;
    platform::WeakRef<platform::Element> CurrentCircle;
    platform::WeakRef<platform::OpacityGroup> CurrentCircleCanvas;
    platform::WeakRef<platform::Text> UISlideCountContainer;
    platform::WeakRef<platform::Button> UIPrevButton;
    platform::WeakRef<platform::Button> UINextButton;
    platform::WeakRef<platform::OpacityGroup> UIPrevButtonCanvas;
    platform::WeakRef<platform::OpacityGroup> UINextButtonCanvas;
    int MoveMode = Idle;
    float MousePosition = 0;
    float LastPosition = 0;
    int TargetIndex = 0;
    int PrevIndex = 0;
    float TargetStartPos = 0;
    std::optional<float> FixPosition;
    platform::Vec2 SlideFixVector;
    int ForceSliderToThisIndex = -1;
    bool DisableClickEvents = false;
    bool ForceDisableBTNs = false;
    bool ForceClickCalled = false;
    double StartTime = 0;
    double LastActionTime = 0;
    float TimeStep = 0;
    float AnimateUIPrevButtonTo = -1;
    float AnimateUINextButtonTo = -1;
    double AnimateUIButtonTime = 0;
    int SlideMouseMovementPlusValue = 0;
    std::map<std::string, InitCallback> InitEvent;
    std::map<std::string, SlideCallback> BeforeEvent;
    std::map<std::string, SlideCallback> AfterEvent;
    std::map<std::string, SlideCallback> FinishEvent;

    // (Re)builds the pages, dots, counter and buttons; the page index goes back to 0.
    void Initialize(bool SetButtonsAlpha, bool ContainerLocalPositionSetAllowed);
    void InitializeIfNeeded(bool SetButtonsAlpha);

    // Programmatic moves; refused while one runs, while disabled and after ForceDisableButtons.
    void Go(int GoToIndex);
    void Next() { Go(TargetIndex + 1); }
    void Prev() { Go(TargetIndex - 1); }
    void First() { Go(0); }
    void Last() { Go(SlideCount - 1); }

    int GetSlideIndex() const { return TargetIndex; }
    Pages GetSlides() const;
    std::string GetContainerName() const;

    void SetAvailabilityTo(bool NewStatus, bool TriggerClickDown);
    void ToggleAvailability() { SetAvailabilityTo(!IsEnabled, false); }
    void ForceDisableButtons();
    void SetInactiveSlidesVisibilityTo(bool SetTo);

    // One callback per event and slider; a second registration is refused (logged).
    void OnInit(InitCallback Callback);
    void Before(SlideCallback Callback);
    void After(SlideCallback Callback);
    void Finish(SlideCallback Callback);

    void Colorizer(const std::string& ColorStr);
    void Colorizer(platform::Color SetColor);

    // Whether the per-frame step runs (switched off when a settle ends while disabled).
    bool PerFrameProcessing() const { return processing_; }

    // Decides the page from the drag (or the forced page) and starts the settle.
    void CalculatePositions(bool CheckRaycast);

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
    bool PointerOutsideScreen() const;
    void MouseMoving();
    void FinalPositionMoverWithSlide();
    void FinalPositionMoverWithFade();
    void FinishAnimation();
    void AnimateButtons();
    void AutoAdvance();
    void SetButtonState(platform::Button* button, bool interactable);
    float CircleSlot(int index) const;
    void InitializePages();
    void InitializeCircles();
    void InitializeButtons(bool SetButtonsAlpha);
    void FireInit();
    void FireSlide(std::map<std::string, SlideCallback>& registry, const char* failure);
    template <typename Callback>
    void Register(std::map<std::string, Callback>& registry, Callback callback, const char* failure);

    bool processing_ = true;
    int prevClickHandler_ = 0;
    int nextClickHandler_ = 0;
    platform::WeakRef<platform::Button> prevHandlerButton_;
    platform::WeakRef<platform::Button> nextHandlerButton_;
};

} // namespace guide
