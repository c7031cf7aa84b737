#pragma once

#include "app/widgets/ArrowButtons.h"
#include "app/widgets/SlideDots.h"
#include "platform/core/Color.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Sequence.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Button.h"
#include "platform/ui/Component.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/ScrollRect.h"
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

class AnimHelper;

// The general-purpose horizontal slider: a clipped scroll view over a row of equally wide slides
// that the visitor drags sideways (one slide per drag) or steps through with arrow buttons, with
// an optional dot row, automatic advance and callbacks before and after each slide change.
//
// Its element's children have fixed roles: 0 the slides container (the content that scrolls,
// laid out left to right), 1 the dot row, 2 the arrow bar (child 0 the left button, child 1 the
// right one, each with its arrow picture as child 0). The widget owns the slides once they are
// added. Its step sequences (AddMultipleImages, RemoveFromIndex) run on the widget itself.
class Slider2 : public platform::Component {
public:
    // What scene and template files may set (see platform::PropertyList).
    static void DeclareProperties(platform::PropertyList<Slider2>& list);

    using SlideCallback = std::function<void(platform::Element* slide, int index)>;
    // How AddMultipleImages turns a picture path into the address it reads.
    using PictureAddressRule = std::function<std::string(const std::string& path)>;

    // Settings, set by the template or the caller before the widget starts.
    bool ImageViewerMode = false;
    bool ShowCircles = false;
    bool DraggableByMouse = true;
    bool UIButtons = false;
    int VisibleSlides = 1;
    float fixSlideSize = 15;
    float AutoSlideInterval = 0;
    std::string SetUIColorTo;
    std::vector<std::string> InitialTexts;
    std::vector<platform::PicturePtr> InitialImages;
    float imageViewerPaddingOnSide = 20;
    float imageViewerSlideMinus = 30;
    float imageViewerPaddingSum = 40;

    // Pictures made from downloads have 100 pixels per layout unit.
    static constexpr float DownloadPixelsPerUnit = 100;
    static constexpr double GlideSeconds = 0.3;

    // The guide's image loading owns the address rule and sits above the widgets, so it hands the
    // rule in at start-up. Without one, every picture of AddMultipleImages fails (logged).
    static void SetPictureAddressRule(PictureAddressRule rule);

    // One-time setup; runs when the widget wakes. A second call is refused (logged).
    void Initialize();
    // Rebuilds the slide list and lays out slides, pictures and dots; callback (may be empty)
    // runs at the end.
    void ReloadUI(bool forceRunFixImages, std::function<void()> callback);

    // Add operations return the new slide, or null when nothing was added (logged).
    platform::Element* AddImage(platform::PicturePtr sprite, const std::string& subtitle,
                                bool disableSubtitle, const std::string& loadThisResourceName);
    platform::Element* AddCustom(const std::string& loadThisResourceName, const std::string& subtitle,
                                 bool disableSubtitle);
    platform::Element* AddSimpleCenterText(const std::string& text);
    platform::Element* AddSimpleCenterText(const std::string& text, float size);
    void AddObject(platform::Element* obj);
    // Reads and adds pictures one after another (names joined to baseUrl), then lays out.
    platform::Sequence AddMultipleImages(std::vector<std::string> images, std::vector<std::string> texts,
                                         std::string baseUrl, int index);
    // Takes one slide out and glides to a valid slide; callback runs at the end.
    platform::Sequence RemoveFromIndex(int index, std::function<void()> callback);

    // Binds a click callback (slide, its position among its siblings) to every slide's button;
    // an empty action clears them.
    void OnClick(SlideCallback action);
    void OnBeforeSlide(SlideCallback callback) { beforeSlide_ = std::move(callback); }
    void OnAfterSlide(SlideCallback callback) { afterSlide_ = std::move(callback); }

    void Next();
    void Prev();
    int FindCurrentVisibleSlide() const;
    void FixPosition();
    // The third argument has no effect.
    void FixMultiSlide(int prevIndex, int newIndex, int restoreThisSlideIndexToDefault = -1);
    void RefreshAnchors();
    void SetDraggableTo(bool newValue);
    void Colorize(const std::string& color);
    void Colorize(platform::Color overwriteColor);
    void SetAvailabilityTo(bool value);

    // The drag gesture of the widget's area (the scroll view reports it).
    void OnBeginDrag();
    void OnEndDrag();

    // State, for the callers' decorations and for tests.
    bool Initialized() const { return initialized_; }
    std::vector<platform::Element*> Slides() const;
    int LastAutoSlideIndex() const { return lastAutoSlideIndex_; }
    double LastAutoSlideTime() const { return lastAutoSlideTime_; }
    bool Dragging() const { return dragging_; }
    bool Gliding() const { return canAnimate_ && anchorMovement_; }
    platform::Vec2 DesiredAnchorPos() const { return desiredAnchorPos_; }
    float SliderWidth() const { return sliderWidth_; }
    float SliderHeight() const { return sliderHeight_; }
    float SliderItemHeight() const { return sliderItemHeight_; }
    const std::vector<platform::Vec2>& SavedAnchoredPositions() const { return savedAnchoredPositions_; }
    platform::Element* PositionCircle() const { return dots_.PositionDot(); }
    float CircleTargetAlpha() const { return circleTargetAlpha_; }
    float CircleTargetXPosition() const { return circleTargetXPosition_; }
    platform::Button* UIButtonLeft() const { return buttons_.Button(ArrowButtons::Prev); }
    platform::Button* UIButtonRight() const { return buttons_.Button(ArrowButtons::Next); }
    platform::ScrollRect* Scroll() const { return scroll_.Get(); }
    platform::Element* SlidesContainer() const;
    platform::Element* DotRow() const;
    bool PerFrameProcessing() const { return processing_; }

protected:
    void Awake() override { Initialize(); }
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct ItemOrigin {
        platform::WeakRef<platform::Element> Slide;
        platform::Vec2 Picture;
        platform::Vec2 Subtitle;
    };

    double Now() const;
    platform::Element* Viewport() const { return &GetElement(); }
    platform::Element* SlideAt(int index) const;
    int SlideCount() const { return static_cast<int>(slides_.size()); }
    float SlideX(const platform::Element& slide) const;
    std::optional<platform::Vec2> TargetOffsetOf(int index) const;
    void StartGlideTo(int index);
    void Step(int direction);
    void GetSliderDimensions();
    void FixImage(platform::Element& slide);
    ItemOrigin& OriginOf(platform::Element& slide);
    void LayOutDots();
    void AddCircle();
    void AddPositionCircle();
    void ToggleActiveCircle(bool isActiveState);
    void HandleButtonStatuses(int index);
    void ActivateButtons();
    void DoColorize(platform::Color color);
    void EndOfFrame();
    void ForceLayout();
    platform::PicturePtr DecodeDownload(const std::string& url, const std::string& body) const;

    bool initialized_ = false;
    bool processing_ = true;
    platform::WeakRef<platform::ScrollRect> scroll_;
    std::vector<platform::WeakRef<platform::Element>> slides_;
    float sliderWidth_ = 0;
    float sliderHeight_ = 0;
    float sliderItemHeight_ = 0;
    int lastAutoSlideIndex_ = 0;
    double lastAutoSlideTime_ = 0;
    bool dragging_ = false;
    float dragStartPos_ = 0;
    bool canAnimate_ = false;
    bool anchorMovement_ = false;
    platform::Vec2 desiredAnchorPos_;
    double animatedScrollTime_ = 0;
    std::vector<platform::Vec2> savedAnchoredPositions_;
    SlideCallback beforeSlide_;
    SlideCallback afterSlide_;
    ArrowButtons buttons_;
    SlideDots dots_;
    float circleTargetAlpha_ = 1;
    float circleTargetXPosition_ = 0;
    platform::WeakRef<AnimHelper> anim_;
    std::optional<platform::Color> overwriteColor_;
    std::vector<ItemOrigin> itemOrigins_;
    platform::CallbackSubscription scrollBegin_;
    platform::CallbackSubscription scrollEnd_;
    std::vector<platform::CallbackSubscription> slideClicks_;
    platform::FrameLoop::Subscription endOfFrame_;
};

} // namespace guide
