/*
 * Runs a horizontal strip of slides inside a scroll view, with a dot row, arrow buttons and a
 * timed advance. Slides are added under the content element, and ReloadUI then turns the content's
 * children into slides_, the list that indexing, arrows and glides work from; anything added later
 * counts only after another ReloadUI. Arrow clicks and the timer go through Step, drags through
 * OnBeginDrag and OnEndDrag, and both set lastAutoSlideIndex_ and start a glide. Update carries
 * the glide out frame by frame, then refreshes dot and arrows and calls the after callback.
 * Initialize has to come first, since it creates the scroll view and binds the arrows.
 */
#include "app/widgets/Slider2.h"

#include "platform/ui/PropertyList.h"

#include "app/widgets/AnimHelper.h"
#include "app/widgets/WidgetTemplates.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/TextHelpers.h"
#include "platform/gfx/PictureDecoder.h"
#include "platform/net/Network.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/HorizontalLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <filesystem>

namespace guide {

namespace {

constexpr const char* ImageItem = "Slider2ImageItem";
constexpr const char* TextItem = "Slider2TextItem";
constexpr const char* EmptyCircle = "SliderCircleEmpty";
// Either of these two names marks the position dot, the one that moves over the plain dots;
// IsPositionCircle keeps it out of the dot count by name.
constexpr const char* FullCircle = "SliderCircleFull";
constexpr const char* FullWhiteCircle = "SliderCircleFullWhite";
constexpr float DimmedButtonAlpha = 0.3f;
constexpr float DimmedCircleAlpha = 0.3f;
constexpr float CircleFadeSeconds = 0.2f;
// A share of the scroll view's normalized position, not pixels: a drag from 0.500 to 0.504 falls
// back to the same slide, one to 0.506 moves on by one.
constexpr float DragStepFraction = 0.005f;
constexpr float InitialTextSize = 16;

// One rule shared by every Slider2, built on first use and empty until SetPictureAddressRule is
// called.
Slider2::PictureAddressRule& AddressRule() {
    static Slider2::PictureAddressRule rule;
    return rule;
}

bool IsPositionCircle(const platform::Element& element) {
    return element.Name() == FullCircle || element.Name() == FullWhiteCircle;
}

} // namespace

// Takes effect for running loads too, because AddMultipleImages reads the rule anew for each
// picture.
void Slider2::SetPictureAddressRule(PictureAddressRule rule) {
    AddressRule() = std::move(rule);
}

// Glide start, automatic advance and their checks all take their time from this one clock, so the
// stamps can be compared directly. The cast lets const callers reach the scheduler.
double Slider2::Now() const {
    return const_cast<Slider2*>(this)->Sequences().Scheduler().Loop().Time();
}

platform::Element* Slider2::SlidesContainer() const {
    return GetElement().Child(0);
}

platform::Element* Slider2::DotRow() const {
    return GetElement().Child(1);
}

// Null has two meanings here: the index is out of range, or the slide was destroyed since the last
// ReloadUI. Callers have to check even for an index they know to be in range.
platform::Element* Slider2::SlideAt(int index) const {
    if (index < 0 || index >= SlideCount()) {
        return nullptr;
    }
    return slides_[static_cast<size_t>(index)].Get();
}

// Destroyed slides stay in the result as null, so a position in it is still the slide's index.
std::vector<platform::Element*> Slider2::Slides() const {
    std::vector<platform::Element*> out;
    out.reserve(slides_.size());
    for (const auto& slide : slides_) {
        out.push_back(slide.Get());
    }
    return out;
}

// Takes effect once. When a needed child is absent it returns before initialized_ is set, so it
// can be called again after the children have been added.
void Slider2::Initialize() {
    if (initialized_) {
        platform::Log::Info("Slider2.Initialize stopped: already initalized :D");
        return;
    }
    platform::Element* content = SlidesContainer();
    if (!content || !DotRow()) {
        platform::Log::Error("Slider2.Initialize failed: " + GetElement().Path() +
                             " needs its slides container (child 0) and its dot row (child 1)");
        return;
    }
    initialized_ = true;
    if (VisibleSlides < 1) {
        platform::Log::Warning("Slider2.Initialize: VisibleSlides " + std::to_string(VisibleSlides) +
                               " is below 1; one slide is shown at a time");
        VisibleSlides = 1;
    }
    auto* scroll = GetElement().GetComponent<platform::ScrollRect>();
    if (!scroll) {
        scroll = GetElement().AddComponent<platform::ScrollRect>();
    }
    scroll->SetContent(content);
    scroll->SetViewport(&GetElement());
    scroll->Movement = platform::ScrollMovement::Elastic;
    scroll->Inertia = true;
    scroll->Horizontal = DraggableByMouse;
    scroll->Vertical = false;
    scroll_ = platform::Component::WeakOf(scroll);
    scrollBegin_ = scroll->AddBeginDragHandler([this](const platform::PointerEvent&) { OnBeginDrag(); });
    scrollEnd_ = scroll->AddEndDragHandler([this](const platform::PointerEvent&) { OnEndDrag(); });

    GetSliderDimensions();
    // Pictures take precedence: once there is one, the texts serve only as subtitles, matched by
    // index. Three pictures with two texts give the third an empty subtitle, and surplus texts are
    // dropped. Without pictures each text becomes a slide of its own.
    if (!InitialImages.empty()) {
        for (size_t i = 0; i < InitialImages.size(); ++i) {
            AddImage(InitialImages[i], i < InitialTexts.size() ? InitialTexts[i] : std::string(), false,
                     ImageItem);
        }
    } else {
        for (const std::string& text : InitialTexts) {
            AddSimpleCenterText(text, InitialTextSize);
        }
    }
    anim_ = platform::Component::WeakOf(GetElement().GetOrAddComponent<AnimHelper>());
    // Showing several slides at once turns the arrows on even if the settings left them off.
    if (VisibleSlides > 1) {
        UIButtons = true;
        ActivateButtons();
    } else if (UIButtons) {
        ActivateButtons();
    }
}

// The advance timer starts here, so the first automatic step comes a full AutoSlideInterval after
// the start rather than at once.
void Slider2::Start() {
    lastAutoSlideTime_ = Now();
    Colorize(SetUIColorTo);
    ReloadUI(false, {});
}

// The end-of-frame subscription lives only while the component is enabled, so a disabled slider
// makes no automatic steps.
void Slider2::OnEnable() {
    endOfFrame_ =
        Sequences().Scheduler().Loop().Subscribe(platform::FramePhase::EndOfFrame, [this] { EndOfFrame(); });
}

void Slider2::OnDisable() {
    endOfFrame_.Reset();
}

// Divides the viewport among the visible slides: 900 wide with three visible gives 300 each. A
// single slide takes the full width, less imageViewerSlideMinus in image viewer mode. The item
// height uses imageViewerPaddingSum, so that sum has to be current before the call, as ReloadUI
// ensures.
void Slider2::GetSliderDimensions() {
    const platform::Vec2 view = Viewport()->Size();
    const int visible = std::max(1, VisibleSlides);
    sliderHeight_ = view.Y;
    if (visible != 1) {
        sliderWidth_ = view.X / static_cast<float>(visible);
    } else {
        sliderWidth_ = ImageViewerMode ? view.X - imageViewerSlideMinus : view.X;
    }
    sliderItemHeight_ = ImageViewerMode ? sliderHeight_ - imageViewerPaddingSum : sliderHeight_;
}

void Slider2::ForceLayout() {
    if (platform::Canvas* canvas = GetElement().GetCanvas()) {
        canvas->UpdateLayout();
    }
    platform::LayoutRebuilder::ForceRebuildLayoutImmediate(GetElement());
}

// Rebuilds slides_ from the content's children and lays everything out again. Needed after slides
// are added, removed or reordered. The callback runs synchronously, after the first layout pass
// and before the second, so it may read slide positions and change them.
void Slider2::ReloadUI(bool forceRunFixImages, std::function<void()> callback) {
    // Derived on each reload, so imageViewerPaddingOnSide is the value to set: 10 per side gives
    // 20 here.
    imageViewerPaddingSum = 2 * imageViewerPaddingOnSide;
    GetSliderDimensions();
    // With no height yet there is nothing to fit into. The old slide list stays as it was and the
    // callback is not called.
    if (sliderHeight_ == 0) {
        platform::Log::Warning("Slider2.ReloadUI stopped, the slider height value is zereo!!");
        return;
    }
    platform::Element* content = SlidesContainer();
    if (!content) {
        return;
    }
    slides_.clear();
    for (platform::Element* child : content->Children()) {
        // A child marked for destruction can still be listed under its parent; counting it would
        // shift the indexes and leave an extra slot.
        if (child->DestroyPending()) {
            continue;
        }
        slides_.push_back(child->Weak());
        child->SetSize({sliderWidth_, sliderHeight_});
    }
    // The arrows follow the new slide count; slides added before the first layout found an empty
    // list and left the right arrow off.
    HandleButtonStatuses(lastAutoSlideIndex_);
    // The last slide rests at the viewport's left edge like every other one, so the content ends
    // with the room that narrower slides leave free on the right.
    if (auto* row = content->GetComponent<platform::HorizontalLayoutGroup>()) {
        // Example: a viewport of 900 and a single slide of 800 leave 100 of padding, while three
        // slides of 300 fill the view and need none.
        platform::Padding padding = row->GetPadding();
        padding.Right = std::max(0.f, Viewport()->Width() -
                                          sliderWidth_ * static_cast<float>(std::max(1, VisibleSlides)));
        row->SetPadding(padding);
    }
    // Fitting comes after the uniform sizing above because FixImage replaces the slide's height
    // with that of its picture and subtitle. It is skipped when several slides share the view.
    const bool fitPictures = forceRunFixImages || (ImageViewerMode && !slides_.empty());
    for (const auto& weak : slides_) {
        platform::Element* slide = weak.Get();
        if (fitPictures && VisibleSlides == 1) {
            FixImage(*slide);
        }
        if (slide->ChildCount() == 0) {
            slide->SetSize({sliderWidth_, sliderHeight_});
        }
    }
    LayOutDots();
    // Colouring follows the dot layout, which may have just created the position dot. A colour
    // given as a Color wins over the SetUIColorTo text.
    if (overwriteColor_) {
        DoColorize(*overwriteColor_);
    } else if (!platform::IsBlank(SetUIColorTo)) {
        Colorize(SetUIColorTo);
    }
    // Callbacks aim at slides by their place in the content, so the layout is brought up to date
    // before them as well as after.
    ForceLayout();
    if (callback) {
        callback();
    }
    ForceLayout();
}

// Remembers where the template put a slide's picture and subtitle, recorded the first time the
// slide is asked for. That has to happen before FixImage moves them, which is why AddImage calls
// it right after creating the item. Use the returned reference before the next call, since a new
// slide erases and appends entries.
Slider2::ItemOrigin& Slider2::OriginOf(platform::Element& slide) {
    for (auto& origin : itemOrigins_) {
        if (origin.Slide.Get() == &slide) {
            return origin;
        }
    }
    // Entries of destroyed slides are dropped only when a new one is added, which is enough to
    // keep the list from growing without end.
    std::erase_if(itemOrigins_, [](const ItemOrigin& origin) { return origin.Slide.Expired(); });
    ItemOrigin origin{slide.Weak(), {}, {}};
    if (platform::Element* picture = slide.Child(0)) {
        origin.Picture = picture->AnchoredPosition();
    }
    if (platform::Element* subtitle = slide.Child(1)) {
        origin.Subtitle = subtitle->AnchoredPosition();
    }
    itemOrigins_.push_back(origin);
    return itemOrigins_.back();
}

// Scales the picture to fit the slide inside its padding without changing its proportions, puts
// the subtitle in line and sets the slide's height to match. A slide whose first child has no
// usable picture keeps its template layout, which also keeps empty pictures out of the divisions
// below.
void Slider2::FixImage(platform::Element& slide) {
    platform::Element* pictureElement = slide.Child(0);
    auto* image = pictureElement ? pictureElement->GetComponent<platform::Image>() : nullptr;
    if (!image || !image->GetPicture() || image->GetPicture()->Empty()) {
        return;
    }
    // Laid out afresh from the template's placement, so a second layout gives the same result.
    const ItemOrigin& origin = OriginOf(slide);
    const float W = static_cast<float>(image->GetPicture()->Width());
    const float H = static_cast<float>(image->GetPicture()->Height());
    const float P = imageViewerPaddingSum;
    const float p = imageViewerPaddingOnSide;
    const float availW = std::max(0.f, sliderWidth_ - P);
    const float availH = std::max(0.f, sliderItemHeight_ - P);
    float w = 0;
    float h = 0;
    // The width is tried first, and the height decides if that would be too tall. With 800 by 600
    // available, a 1000 by 500 picture becomes 800 by 400; a 500 by 1000 one would be 1600 tall,
    // so it becomes 300 by 600.
    if (H / W * availW > availH) {
        w = W / H * availH;
        h = availH;
    } else {
        w = availW;
        h = H / W * availW;
    }
    // Centres a picture narrower than the slide. Slide 820, padding 10 per side, picture 300: dx
    // is (820 - 300 - 20) / 2 = 250, and with the side padding the picture starts at 260, leaving
    // 260 on the right as well.
    const float dx = w < sliderWidth_ ? (sliderWidth_ - w - P) / 2 : 0;
    pictureElement->SetAnchoredPosition(origin.Picture + platform::Vec2{dx + p, -p});
    pictureElement->SetSize({w, h});
    float subtitleHeight = 0;
    if (platform::Element* subtitle = slide.Child(1)) {
        subtitle->SetAnchoredPosition(origin.Subtitle + platform::Vec2{p, 0});
        subtitle->SetSize({sliderWidth_ - P, subtitle->Height()});
        subtitleHeight = subtitle->Height();
    }
    // The height wraps padding, picture and subtitle; a subtitle that AddImage collapsed to zero
    // height adds nothing.
    slide.SetSize({slide.Width(), P + h + subtitleHeight});
}

// Places the plain dots in evenly spaced slots centred in the viewport, then makes sure there is a
// position dot and moves it to the current slide. An empty row is left alone, so no position dot
// appears before the first plain one.
void Slider2::LayOutDots() {
    platform::Element* row = DotRow();
    if (!row || row->ChildCount() == 0) {
        return;
    }
    const float viewWidth = Viewport()->Width();
    row->SetSize({viewWidth, row->Height()});
    const float d = row->Child(0)->Width() + 5;
    // Dots are placed afresh from the row's origin and centred by the plain dots alone, so a
    // later layout (with the position dot already in the row) leaves them in the same slots, and
    // the position dot, placed by the count with itself, lands exactly on its plain dot.
    const auto children = row->Children();
    const float n = static_cast<float>(std::count_if(
        children.begin(), children.end(), [](platform::Element* e) { return !IsPositionCircle(*e); }));
    // Dots 15 wide give a slot of 20; five of them in a view of 400 start at (400 - 100) / 2 + 2.5
    // = 152.5, the next at 172.5. The 2.5 is half the gap of 5.
    const float x0 = (viewWidth - d * n) / 2 + 2.5f;
    bool metPositionCircle = false;
    int k = 0;
    for (platform::Element* dot : children) {
        if (IsPositionCircle(*dot)) {
            metPositionCircle = true;
            // A position dot already standing in the row is taken over instead of creating a
            // second one. It uses up no slot, so k does not advance for it.
            if (!dots_.PositionDot()) {
                dots_.Adopt(*dot);
            }
            continue;
        }
        dot->SetLocalPosition({x0 + static_cast<float>(k) * d, -d});
        ++k;
    }
    if (!metPositionCircle) {
        AddPositionCircle();
    }
    ToggleActiveCircle(true);
}

// Creates a slide from a template and gives it its subtitle, picture and dot. Returns null after
// logging when the template cannot be created, and then no dot is added, so dots and slides stay
// in step. A null picture is accepted for templates other than the standard image item. The new
// slide enters slides_ at the next ReloadUI.
platform::Element* Slider2::AddImage(platform::PicturePtr sprite, const std::string& subtitle,
                                     bool disableSubtitle, const std::string& loadThisResourceName) {
    if (loadThisResourceName.empty()) {
        platform::Log::Error("Slider2.AddImage/AddCustom failed: can not load this resource!");
        return nullptr;
    }
    if (!sprite && loadThisResourceName == ImageItem) {
        platform::Log::Error("Slider2.AddImage failed: the sprite is null!");
        return nullptr;
    }
    platform::Element* content = SlidesContainer();
    platform::Element* item = nullptr;
    // An absent container is thrown too, so it ends in the same log line and null result as a
    // template that fails to load.
    try {
        if (!content) {
            throw platform::Failure("the slider has no slides container");
        }
        item = InstantiateWidgetTemplate(loadThisResourceName, *content);
    } catch (const std::exception& e) {
        platform::Log::Error(std::string("Slider2.AddImage/AddCustom failed: can not load this resource! (") +
                             e.what() + ")");
        return nullptr;
    }
    item->SetLocalPosition({0, 0});
    if (!disableSubtitle) {
        if (auto* text = item->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
            text->SetText(subtitle);
        }
    } else if (item->ChildCount() > 1) {
        // The unwanted subtitle is shrunk rather than removed: it remains child 1, and FixImage
        // then adds no height for it.
        item->Child(1)->SetSize({0, 0});
    }
    if (sprite) {
        platform::Image* image = nullptr;
        // The standard item has its picture in child 0, the same place FixImage looks. Other
        // templates may keep theirs anywhere, so the whole item is searched, inactive parts
        // included.
        if (loadThisResourceName == ImageItem) {
            image = item->Child(0) ? item->Child(0)->GetComponent<platform::Image>() : nullptr;
        } else {
            image = item->GetComponentInChildren<platform::Image>(platform::IncludeInactive::Yes);
        }
        if (image) {
            image->SetPicture(sprite);
            image->GetElement().SetSize({static_cast<float>(sprite->Width()) / DownloadPixelsPerUnit,
                                         static_cast<float>(sprite->Height()) / DownloadPixelsPerUnit});
        }
    }
    OriginOf(*item);
    if (ShowCircles) {
        AddCircle();
    }
    if (item->ChildCount() > 0 && VisibleSlides > 1) {
        // FixMultiSlide reads this list by slide index to put the first child back at its resting
        // place.
        savedAnchoredPositions_.push_back(item->Child(0)->AnchoredPosition());
    }
    HandleButtonStatuses(lastAutoSlideIndex_);
    return item;
}

platform::Element* Slider2::AddCustom(const std::string& loadThisResourceName, const std::string& subtitle,
                                      bool disableSubtitle) {
    return AddImage(nullptr, subtitle, disableSubtitle, loadThisResourceName);
}

platform::Element* Slider2::AddSimpleCenterText(const std::string& text) {
    return AddSimpleCenterText(text, 0);
}

// A size of 0 or less keeps the template's font size, which is what the overload without a size
// relies on. Refused in image viewer mode, where null is returned.
platform::Element* Slider2::AddSimpleCenterText(const std::string& text, float size) {
    if (ImageViewerMode) {
        platform::Log::Info(
            "Slider2.AddSimpleCenterText failed: image viewer mode is enabled, so You can't add this!");
        return nullptr;
    }
    platform::Element* item = nullptr;
    try {
        platform::Element* content = SlidesContainer();
        if (!content) {
            throw platform::Failure("the slider has no slides container");
        }
        item = InstantiateWidgetTemplate(TextItem, *content);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Slider2.AddSimpleCenterText failed: ", e));
        return nullptr;
    }
    item->SetLocalPosition({0, 0});
    if (auto* label = item->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes)) {
        label->SetText(text);
        if (size > 0) {
            label->SetFontSize(size);
        }
    }
    if (ShowCircles) {
        AddCircle();
    }
    HandleButtonStatuses(lastAutoSlideIndex_);
    return item;
}

// Moves an existing element into the content, keeping its local placement. It gets no dot, and it
// becomes a slide only when ReloadUI runs. A null object just refreshes the arrows.
void Slider2::AddObject(platform::Element* obj) {
    platform::Element* content = SlidesContainer();
    if (obj && content) {
        obj->SetParent(content, platform::WorldPositionStays::No);
    }
    HandleButtonStatuses(lastAutoSlideIndex_);
}

// The dot's place does not matter yet: LayOutDots assigns the real slots on the next reload.
void Slider2::AddCircle() {
    platform::Element* row = DotRow();
    if (!row) {
        return;
    }
    try {
        SlideDots::AddDot(*row, EmptyCircle, {0, 0});
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Slider2.AddCircle failed: ", e));
    }
}

// Does nothing if a position dot exists, so callers may call it freely. A failed creation is
// logged and leaves the slider without one, which ToggleActiveCircle checks for.
void Slider2::AddPositionCircle() {
    platform::Element* row = DotRow();
    if (dots_.PositionDot() || !row) {
        return;
    }
    const platform::Vec2 place = row->Child(0) ? row->Child(0)->LocalPosition() : platform::Vec2{};
    try {
        dots_.AddPositionDot(*row, FullCircle, place);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Slider2.AddPositionCircle failed: ", e));
    }
}

// True means the slider is at rest: the position dot jumps to the current slide and becomes
// opaque. False means a move has begun: the dot dims where it stands and is moved only when the
// glide ends.
void Slider2::ToggleActiveCircle(bool isActiveState) {
    if (!ShowCircles) {
        return;
    }
    AddPositionCircle();
    platform::Element* dot = dots_.PositionDot();
    platform::Element* row = DotRow();
    if (!dot || !row) {
        return;
    }
    circleTargetAlpha_ = isActiveState ? 1 : DimmedCircleAlpha;
    if (isActiveState) {
        // With several slides in view the probe finds the first slide whose viewport-wide span
        // holds it, which is the one before the current: the index stays as the move set it.
        if (VisibleSlides < 2) {
            lastAutoSlideIndex_ = FindCurrentVisibleSlide();
        }
        const float d = row->Child(0)->Width() + 5;
        const float n = static_cast<float>(row->ChildCount());
        // The count includes the position dot, and the extra half slot makes up for it. With slots
        // of 20, a view of 400, five plain dots and index 2: 40 + 10 + (400 - 120) / 2 + 2.5 =
        // 192.5, the same as the third plain dot at 152.5 + 40.
        circleTargetXPosition_ =
            d * static_cast<float>(lastAutoSlideIndex_) + d / 2 + (Viewport()->Width() - d * n) / 2 + 2.5f;
        dot->SetLocalPosition({circleTargetXPosition_, -d});
    }
    AnimHelper* anim = anim_.Get();
    if (anim && anim->ActiveAndEnabled()) {
        anim->Get(dot).Alpha(circleTargetAlpha_, false).AlphaSpeed(CircleFadeSeconds).Run(0);
    } else {
        // Without an active helper the fade is skipped and the final alpha set at once.
        dots_.PositionGroup()->SetAlpha(circleTargetAlpha_);
    }
}

// Distance from the content's left edge to the slide's left edge, whatever the two pivots are.
// Example: content 900 wide with a centred pivot starts at -450; a slide 300 wide, centred at
// local 0, starts at -150, so the result is 300.
float Slider2::SlideX(const platform::Element& slide) const {
    const platform::Element* content = slide.Parent();
    const float left = slide.LocalPosition().X + slide.LocalRect().X;
    return content ? left - content->LocalRect().X : left;
}

// The content position that brings the slide's left edge to the viewport's left edge. For a slide
// at 300 in content 900 wide, that is -300 with the pivot at the left and -300 + 450 = 150 with it
// centred. Empty when the slide is gone or no longer sits in the content.
std::optional<platform::Vec2> Slider2::TargetOffsetOf(int index) const {
    platform::Element* slide = SlideAt(index);
    platform::Element* content = SlidesContainer();
    if (!slide || !content || slide->Parent() != content) {
        return std::nullopt;
    }
    return platform::Vec2{-SlideX(*slide) + content->Pivot().X * content->Width(), 0};
}

int Slider2::FindCurrentVisibleSlide() const {
    platform::Element* content = SlidesContainer();
    platform::Element* first = SlideAt(0);
    if (slides_.empty() || !content || !first) {
        return 0;
    }
    // The probe lies just short of the middle of the first visible slide. Content at -600 with
    // slides and view 300 wide gives 600 + 150 - 10 = 740, which falls in the third slide (600 to
    // 900), so the index is 2. Taking the slide's middle lets a position slightly off still find
    // the right one.
    const float probe = std::fabs(content->AnchoredPosition().X) + first->Width() / 2 - 10;
    const float viewWidth = Viewport()->Width();
    for (int i = 0; i < SlideCount(); ++i) {
        platform::Element* slide = SlideAt(i);
        if (!slide || slide->Parent() != content) {
            continue;
        }
        const float x = SlideX(*slide);
        if (x <= probe && probe <= x + viewWidth) {
            return i;
        }
    }
    return 0;
}

// If the slide has no target, the previous goal stays but the glide still runs, so Update reaches
// its end and the after callback is called. Update needs both flags set.
void Slider2::StartGlideTo(int index) {
    if (auto target = TargetOffsetOf(index)) {
        desiredAnchorPos_ = *target;
    }
    animatedScrollTime_ = Now();
    canAnimate_ = true;
    anchorMovement_ = true;
}

// Moves by one slide and does not wrap. With one slide in view the start is read from the
// content's position, so a step taken in mid-glide counts from the slide then showing, not from
// the glide's goal.
void Slider2::Step(int direction) {
    if (slides_.empty()) {
        return;
    }
    const int current = VisibleSlides < 2 ? FindCurrentVisibleSlide() : lastAutoSlideIndex_;
    const int wanted = current + direction;
    HandleButtonStatuses(wanted);
    // The last allowed index still fills the view: five slides with three visible stop at 2. The
    // arrows were set before this check, so a refused step also leaves the one at the end dimmed.
    if (wanted < 0 || wanted > SlideCount() - VisibleSlides) {
        return;
    }
    // The before callback gets the slide being left, so it has to run before the index changes.
    if (beforeSlide_) {
        beforeSlide_(SlideAt(current), current);
    }
    FixMultiSlide(lastAutoSlideIndex_, wanted);
    lastAutoSlideIndex_ = wanted;
    lastAutoSlideTime_ = Now();
    StartGlideTo(wanted);
    ToggleActiveCircle(false);
}

void Slider2::Next() {
    Step(+1);
}

void Slider2::Prev() {
    Step(-1);
}

// Runs the glide. Each frame interpolates from where the content is now, not from where it
// started, so the motion runs ahead of a linear one and eases into the goal. Time goes on while
// processing_ is off, so a glide held up past its duration finishes in one step afterwards.
void Slider2::Update() {
    if (!processing_ || !canAnimate_ || !anchorMovement_) {
        return;
    }
    platform::Element* content = SlidesContainer();
    if (!content) {
        return;
    }
    const double now = Now();
    const float t = std::clamp(static_cast<float>((now - animatedScrollTime_) / GlideSeconds), 0.f, 1.f);
    content->SetAnchoredPosition(
        {AnimHelper::Lerp(content->AnchoredPosition().X, desiredAnchorPos_.X, t), 0});
    if (now < animatedScrollTime_ + GlideSeconds) {
        return;
    }
    content->SetAnchoredPosition(desiredAnchorPos_);
    // The layout has to be current before the dot is toggled, since finding the visible slide
    // reads slide positions. The flags are cleared before the after callback, so a new move
    // started from inside it is not cancelled.
    ForceLayout();
    canAnimate_ = false;
    anchorMovement_ = false;
    ToggleActiveCircle(true);
    if (VisibleSlides < 2) {
        lastAutoSlideIndex_ = FindCurrentVisibleSlide();
    }
    HandleButtonStatuses(lastAutoSlideIndex_);
    if (afterSlide_) {
        afterSlide_(SlideAt(lastAutoSlideIndex_), lastAutoSlideIndex_);
    }
}

// Each move and each finished drag resets the timer, so the interval is counted from the last
// activity.
void Slider2::EndOfFrame() {
    if (!processing_ || AutoSlideInterval <= 0 || dragging_) {
        return;
    }
    const double now = Now();
    if (now >= lastAutoSlideTime_ + AutoSlideInterval) {
        // Stamped even when Next refuses at the last slide, so the attempt repeats once per
        // interval instead of each frame.
        lastAutoSlideTime_ = now;
        Next();
    }
}

// Stops a running glide, which would otherwise fight the scroll view over the content's position.
// The after callback of that glide is not called; the one that follows the drag's own glide is.
void Slider2::OnBeginDrag() {
    if (!processing_) {
        return;
    }
    dragging_ = true;
    canAnimate_ = false;
    anchorMovement_ = false;
    platform::ScrollRect* scroll = scroll_.Get();
    dragStartPos_ = scroll ? scroll->HorizontalNormalizedPosition() : 0;
    if (UIButtons) {
        buttons_.SetInteractable(false);
    }
    if (beforeSlide_) {
        const int current = FindCurrentVisibleSlide();
        beforeSlide_(SlideAt(current), current);
    }
    ToggleActiveCircle(false);
}

void Slider2::OnEndDrag() {
    if (!processing_) {
        return;
    }
    platform::ScrollRect* scroll = scroll_.Get();
    if (scroll) {
        // Ends the scroll view's inertia, which would work against the glide started below.
        scroll->StopMovement();
    }
    const float f = scroll ? scroll->HorizontalNormalizedPosition() : dragStartPos_;
    // A drag moves one slide at most, however long it was. A shorter one glides back to the same
    // slide and still ends in the after callback. The clamp also turns the index into 0 when there
    // are no slides.
    if (std::fabs(f - dragStartPos_) >= DragStepFraction) {
        lastAutoSlideIndex_ += f > dragStartPos_ ? 1 : -1;
        lastAutoSlideIndex_ = std::max(0, std::min(lastAutoSlideIndex_, SlideCount() - 1));
    }
    StartGlideTo(lastAutoSlideIndex_);
    dragging_ = false;
    lastAutoSlideTime_ = Now();
    if (UIButtons) {
        // Both arrows come on here; HandleButtonStatuses turns off the one at the end once the
        // glide is over.
        buttons_.SetInteractable(true);
    }
}

// Starts movement again without a new start time: when the last glide's duration has already
// passed, the next Update puts the content on the goal in one step. With fewer slides than the
// view holds, the goal is the first slide.
void Slider2::FixPosition() {
    if (SlideCount() < VisibleSlides) {
        if (auto target = TargetOffsetOf(0)) {
            desiredAnchorPos_ = *target;
        }
    }
    canAnimate_ = true;
    anchorMovement_ = true;
}

// With several slides in view, nudges the first child of the two outermost visible slides inward
// by fixSlideSize. For new index 1 with three visible, slide 1 shifts right and slide 3 left. Only
// the new index matters.
void Slider2::FixMultiSlide(int, int newIndex, int) {
    if (VisibleSlides <= 1 || slides_.empty()) {
        return;
    }
    // Resting places are restored first, otherwise the shifts would add up from move to move.
    for (int i = 0; i < SlideCount(); ++i) {
        platform::Element* slide = SlideAt(i);
        if (slide && slide->ChildCount() > 0 && i < static_cast<int>(savedAnchoredPositions_.size())) {
            slide->Child(0)->SetAnchoredPosition(savedAnchoredPositions_[static_cast<size_t>(i)]);
        }
    }
    auto shift = [this](int index, float dx) {
        platform::Element* slide = SlideAt(index);
        if (slide && slide->ChildCount() > 0) {
            platform::Element* first = slide->Child(0);
            first->SetAnchoredPosition(first->AnchoredPosition() + platform::Vec2{dx, 0});
        }
    };
    shift(newIndex, fixSlideSize);
    // When too few slides follow to fill the view, there is no right edge to nudge.
    if (newIndex + VisibleSlides - 1 < SlideCount()) {
        shift(newIndex + VisibleSlides - 1, -fixSlideSize);
    }
}

// Takes the present positions as the resting ones, so call it while no slide is shifted; a shift
// in effect would become permanent. Slides without children get a zero entry, which keeps the list
// aligned with the slide indexes.
void Slider2::RefreshAnchors() {
    savedAnchoredPositions_.clear();
    if (slides_.empty()) {
        platform::Log::Info("Slider2.RefreshAnchors failed: there are no slides...");
        return;
    }
    for (const auto& weak : slides_) {
        platform::Element* slide = weak.Get();
        savedAnchoredPositions_.push_back(
            slide && slide->ChildCount() > 0 ? slide->Child(0)->AnchoredPosition() : platform::Vec2{});
    }
}

// Turns each arrow off and dims it where no move is possible. With five slides and three visible,
// Prev is off at 0 and Next is off from 2 on. The count comes from slides_, so it is that of the
// last reload.
void Slider2::HandleButtonStatuses(int index) {
    if (!UIButtons) {
        return;
    }
    auto apply = [this](ArrowButtons::Side side, bool on) {
        buttons_.SetInteractable(side, on);
        if (platform::OpacityGroup* group = buttons_.Group(side)) {
            group->SetAlpha(on ? 1 : DimmedButtonAlpha);
        }
    };
    apply(ArrowButtons::Prev, index > 0);
    apply(ArrowButtons::Next, index < SlideCount() - VisibleSlides);
}

// Expects child 2 to hold the previous arrow first and the next arrow second; otherwise nothing is
// bound. A bound Prev button means the work is done, so a second call cannot attach the clicks
// twice.
void Slider2::ActivateButtons() {
    if (buttons_.Button(ArrowButtons::Prev)) {
        return;
    }
    platform::Element* bar = GetElement().Child(2);
    if (bar && bar->Child(0) && bar->Child(1)) {
        bar->SetActive(true);
        buttons_.Bind(ArrowButtons::Prev, *bar->Child(0), [this] { Prev(); });
        buttons_.Bind(ArrowButtons::Next, *bar->Child(1), [this] { Next(); });
    }
    HandleButtonStatuses(0);
}

// Covers only the slides listed at the time of the call, so call it again after adding more. A new
// action replaces the earlier ones and an empty one removes them, but with no slides the call
// changes nothing.
void Slider2::OnClick(SlideCallback action) {
    if (slides_.empty()) {
        platform::Log::Info("Slider2.OnClick set failed: there are no slides...");
        return;
    }
    slideClicks_.clear();
    if (!action) {
        return;
    }
    for (const auto& weak : slides_) {
        platform::Element* slide = weak.Get();
        auto* button =
            slide ? slide->GetComponentInChildren<platform::Button>(platform::IncludeInactive::Yes) : nullptr;
        if (button) {
            slideClicks_.push_back(button->AddClickHandler([action, weak] {
                if (platform::Element* s = weak.Get()) {
                    // The index is read at the time of the click, so it stays right after other
                    // slides are removed. The weak reference covers a slide destroyed in the
                    // meantime.
                    action(s, s->SiblingIndex());
                }
            }));
        }
    }
}

// Works on the scroll view itself, so it has no effect before Initialize, which sets the same
// switch from DraggableByMouse.
void Slider2::SetDraggableTo(bool newValue) {
    if (platform::ScrollRect* scroll = scroll_.Get()) {
        scroll->Horizontal = newValue;
    }
}

void Slider2::Colorize(const std::string& color) {
    if (platform::IsBlank(color)) {
        // No colour of its own: the templates' colours stay.
        return;
    }
    try {
        auto parsed = platform::Color::ParseHtml(color);
        if (!parsed) {
            throw platform::Failure("\"" + color + "\" is not an HTML colour (#rrggbb)");
        }
        // Stored only after parsing succeeded, so a bad text leaves the previous colour in force.
        // Clearing the Color value lets the text decide again on later reloads.
        SetUIColorTo = color;
        overwriteColor_.reset();
        DoColorize(*parsed);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Slider2.Colorize(string) failed: ", e));
    }
}

// Kept in overwriteColor_, so later reloads apply it to new dots until a valid colour text
// replaces it.
void Slider2::Colorize(platform::Color overwriteColor) {
    try {
        overwriteColor_ = overwriteColor;
        DoColorize(overwriteColor);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Slider2.Colorize(Color) failed: ", e));
    }
}

void Slider2::DoColorize(platform::Color color) {
    if (ShowCircles) {
        if (platform::Element* row = DotRow()) {
            SlideDots::Colour(*row, color);
        }
    }
    if (UIButtons) {
        buttons_.ForEach([color](platform::Button* button, platform::OpacityGroup*) {
            // The tint goes to the picture in the button's first child; the button's own
            // background keeps its colour.
            platform::Element* arrow = button ? button->GetElement().Child(0) : nullptr;
            if (auto* image = arrow ? arrow->GetComponent<platform::Image>() : nullptr) {
                image->SetColor(color);
            }
        });
    }
}

void Slider2::SetAvailabilityTo(bool value) {
    try {
        platform::ScrollRect* scroll = scroll_.Get();
        if (!scroll) {
            throw platform::Failure("the slider has no scroll view");
        }
        scroll->SetEnabled(value);
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Slider2.SetAvailabilityTo exception: ", e) + " " +
                             platform::StackTrace(e));
    }
    // Outside the try block on purpose: glides, drags and the automatic advance follow the new
    // state even when there is no scroll view.
    processing_ = value;
    if (UIButtons) {
        buttons_.ForEach([value](platform::Button* button, platform::OpacityGroup* group) {
            if (button) {
                button->SetInteractable(value);
            }
            if (group) {
                group->SetAlpha(value ? 1 : 0);
                group->SetInteractable(value);
                // An arrow at alpha 0 would still catch the pointer, so raycasts are switched
                // along with its visibility.
                group->SetBlocksRaycasts(value);
            }
        });
    }
}

// The address decides which format is expected and the data has to agree. ".webp" counts anywhere
// in the address and in either case, even in a query; any other address must deliver PNG or JPEG.
// Throws on a mismatch, which AddMultipleImages logs before going on to the next picture.
platform::PicturePtr Slider2::DecodeDownload(const std::string& url, const std::string& body) const {
    const auto bytes = std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size());
    const platform::PictureFormat format = platform::PictureDecoder::Detect(bytes);
    if (platform::Lower(url).find(".webp") != std::string::npos) {
        if (format != platform::PictureFormat::Webp) {
            throw platform::Failure("the WebP decoder cannot read this picture (" +
                                    std::string(platform::PictureFormatName(format)) + " data)");
        }
    } else if (format != platform::PictureFormat::Png && format != platform::PictureFormat::Jpeg) {
        throw platform::Failure("the picture is neither PNG nor JPEG (" +
                                std::string(platform::PictureFormatName(format)) + " data)");
    }
    return platform::PictureDecoder::Decode(bytes);
}

// Loads one picture per run and then starts itself for the next index, so slides appear in list
// order whatever each download takes. A failed picture is logged and skipped. The arguments are
// taken by value because the sequence outlives the call. The layout is reloaded once, at the end.
platform::Sequence Slider2::AddMultipleImages(std::vector<std::string> images, std::vector<std::string> texts,
                                              std::string baseUrl, int index) {
    // The slider may be destroyed during the wait, so self is checked after it and before any
    // member is touched.
    const auto self = platform::Component::WeakOf(this);
    if (index < 0 || index >= static_cast<int>(images.size())) {
        ReloadUI(true, {});
        co_return;
    }
    const size_t at = static_cast<size_t>(index);
    // Joined by path rules: a separator is added where needed, and an absolute entry replaces
    // baseUrl altogether.
    const std::string path = (std::filesystem::path(baseUrl) / images[at]).string();
    // Starts as the plain path so the warning below can name the picture even if the rule throws.
    std::string url = path;
    std::string error;
    std::shared_ptr<platform::WebRequest> request;
    try {
        const PictureAddressRule& rule = AddressRule();
        if (!rule) {
            throw platform::Failure("no picture address rule is set up (Slider2::SetPictureAddressRule)");
        }
        url = rule(path);
        request = platform::Network::Current().Get(url);
    } catch (const std::exception& e) {
        error = e.what();
    }
    platform::PicturePtr picture;
    if (request) {
        // The wait stays outside any try block and names its awaiter: g++ 12 destroys the
        // temporaries of a co_await inside a try block twice.
        auto done = platform::WaitUntil([request] { return request->IsDone(); });
        co_await done;
        if (!self) {
            co_return;
        }
        try {
            if (request->HasError()) {
                error = request->Error();
            } else {
                picture = DecodeDownload(url, request->Text());
            }
        } catch (const std::exception& e) {
            error = e.what();
        }
    }
    if (!self) {
        co_return;
    }
    if (!picture) {
        platform::Log::Warning(url + " : " + error);
    } else {
        const std::string subtitle = at < texts.size() ? texts[at] : std::string();
        // A picture without a text has its subtitle collapsed, so it takes up no height.
        AddImage(picture, subtitle, subtitle.empty(), ImageItem);
    }
    ++index;
    if (index >= static_cast<int>(images.size())) {
        ReloadUI(true, {});
        co_return;
    }
    if (!GetElement().ActiveInHierarchy()) {
        // Activates the slider and all its ancestors before the next run starts, so loading in a
        // hidden slider brings it into view.
        for (platform::Element* e = &GetElement(); e != nullptr; e = e->Parent()) {
            e->SetActive(true);
        }
    }
    StartSequence(AddMultipleImages(std::move(images), std::move(texts), std::move(baseUrl), index));
}

// Takes the slide out of the content and hides it without destroying it, then waits for the end of
// the frame before laying out the rest. The caller's callback runs last, once the new index is
// settled, and not at all if the index was invalid or the reload stopped for lack of height.
platform::Sequence Slider2::RemoveFromIndex(int index, std::function<void()> callback) {
    const auto self = platform::Component::WeakOf(this);
    if (index < 0 || index >= SlideCount()) {
        platform::Log::Error("Slider2.RemoveFromIndex failed: there is no element with this index!");
        co_return;
    }
    if (platform::Element* slide = SlideAt(index)) {
        platform::Element* content = SlidesContainer();
        if (content && content->Parent()) {
            slide->SetParent(content->Parent(), platform::WorldPositionStays::No);
        }
        slide->SetActive(false);
    }
    auto endOfFrame = platform::EndOfFrame();
    co_await endOfFrame;
    if (!self) {
        co_return;
    }
    // The dot layout reads the current slide from the content's place, which the removal has
    // just made stale; the slide that was current decides where to go.
    const int current = lastAutoSlideIndex_;
    ReloadUI(false, [this, current, callback = std::move(callback)] {
        lastAutoSlideIndex_ = current;
        // Removing one of four slides while at index 3 leaves three, so the index becomes 3 - 1 =
        // 2. With two slides left and three visible, 2 - 3 is negative and becomes 0.
        if (lastAutoSlideIndex_ >= SlideCount()) {
            lastAutoSlideIndex_ = SlideCount() - VisibleSlides;
            if (lastAutoSlideIndex_ < 0) {
                lastAutoSlideIndex_ = 0;
            }
        }
        buttons_.ForEach([this](platform::Button* button, platform::OpacityGroup*) {
            if (button) {
                // The arrows disappear when all remaining slides fit in the view.
                button->GetElement().SetActive(VisibleSlides < SlideCount());
            }
        });
        FixMultiSlide(lastAutoSlideIndex_, lastAutoSlideIndex_);
        StartGlideTo(lastAutoSlideIndex_);
        HandleButtonStatuses(lastAutoSlideIndex_);
        if (callback) {
            callback();
        }
    });
}

// Initialize copies some of these into other objects: DraggableByMouse goes to the scroll view
// there, so a later change has to go through SetDraggableTo.
void Slider2::DeclareProperties(platform::PropertyList<Slider2>& list) {
    list.Property("ImageViewerMode", &Slider2::ImageViewerMode);
    list.Property("ShowCircles", &Slider2::ShowCircles);
    list.Property("DraggableByMouse", &Slider2::DraggableByMouse);
    list.Property("UIButtons", &Slider2::UIButtons);
    list.Property("VisibleSlides", &Slider2::VisibleSlides);
    list.Property("fixSlideSize", &Slider2::fixSlideSize);
    list.Property("AutoSlideInterval", &Slider2::AutoSlideInterval);
    list.Property("SetUIColorTo", &Slider2::SetUIColorTo);
    list.Property("InitialTexts", &Slider2::InitialTexts);
    list.Property("InitialImages", &Slider2::InitialImages);
    list.Property("imageViewerPaddingOnSide", &Slider2::imageViewerPaddingOnSide);
    list.Property("imageViewerSlideMinus", &Slider2::imageViewerSlideMinus);
    list.Property("imageViewerPaddingSum", &Slider2::imageViewerPaddingSum);
}

} // namespace guide
