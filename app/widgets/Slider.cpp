/*
 * Turns the active children of an element into carousel pages that move by drag, arrow button or
 * timer. Initialize collects the pages, makes the dots and binds the buttons. Update then reads
 * the pointer each frame, drags the pages through MouseMoving and hands a release to
 * CalculatePositions, which picks the target page and starts a settle by slide or by fade. The
 * matching FinalPositionMover method advances it until FinishAnimation ends it. moveMode_ holds
 * the current phase, targetIndex_ the current page, and forceSliderToThisIndex_ a page chosen
 * beforehand, where -1 leaves the choice to the gesture.
 */
#include "app/widgets/Slider.h"

#include "platform/ui/PropertyList.h"

#include "app/widgets/AnimHelper.h"
#include "app/widgets/WidgetTemplates.h"
#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/Image.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace guide {

namespace {

// X at which the later pages of a fading carousel wait, transparent, after setup.
constexpr float FadeOffset = 100;
// Distance from the resting place at which an incoming page starts its fade; the sign follows the
// direction of travel.
constexpr float FadeEntry = 200;
// How far the row of pages may be dragged past its first and last page.
constexpr float DragEndTolerance = 20;
constexpr double ButtonFadeSeconds = 0.3;

void LogFailure(const std::string& prefix, const std::exception& e) {
    platform::Log::Error(platform::FailureLine(prefix, e));
}

float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

} // namespace

// The cast is there to reach Sequences() from a const method; only the frame loop's clock is read.
// Every time stamp in this class comes from here, so they can be compared with each other.
double Slider::Now() const {
    return const_cast<Slider*>(this)->Sequences().Scheduler().Loop().Time();
}

double Slider::FrameDuration() const {
    return const_cast<Slider*>(this)->Sequences().Scheduler().Loop().DeltaTime();
}

// Null both for an index out of range and for a page that has since been destroyed, because the
// pages are held weakly.
platform::Element* Slider::Page(int index) const {
    if (index < 0 || index >= static_cast<int>(slides_.size())) {
        return nullptr;
    }
    return slides_[static_cast<size_t>(index)].Get();
}

// Throws for a missing page, where SetPageX just skips it: there is no X that a caller could
// sensibly calculate with.
float Slider::PageX(int index) const {
    platform::Element* page = Page(index);
    if (!page) {
        throw platform::Failure("there is no page " + std::to_string(index));
    }
    return page->LocalPosition().X;
}

void Slider::SetPageX(int index, float x) {
    if (platform::Element* page = Page(index)) {
        page->SetLocalPosition({x, page->LocalPosition().Y});
    }
}

float Slider::CircleSlot(int index) const {
    return circlesStartPosition_ + CircleWidth * static_cast<float>(index);
}

// Destroyed pages stay in the list as null, so a position in it still equals the page index passed
// to the callbacks.
Slider::Pages Slider::GetSlides() const {
    Pages pages;
    pages.reserve(slides_.size());
    for (const auto& slide : slides_) {
        pages.push_back(slide.Get());
    }
    return pages;
}

std::string Slider::GetContainerName() const {
    return container_ ? container_->Name() : GetElement().Name();
}

void Slider::Start() {
    if (AutoInitialize) {
        Initialize(true, true);
    }
}

// A carousel already set up is only switched on again and keeps its current page. A first
// Initialize that failed leaves initialized_ unset, so the next call tries again.
void Slider::InitializeIfNeeded(bool setButtonsAlpha) {
    if (initialized_) {
        SetAvailabilityTo(true, false);
    } else {
        Initialize(setButtonsAlpha, true);
    }
}

// Can be called again to rebuild the carousel from the element's present children. The order
// matters: the circles, the counter and the buttons use the page count and width that
// InitializePages works out. Failures are logged here and do not reach the caller.
void Slider::Initialize(bool setButtonsAlpha, bool containerLocalPositionSetAllowed) {
    // Until the visitor's first press, a settle (disabling, say) keeps the carousel on page 0.
    forceSliderToThisIndex_ = 0;
    // A settle that was running belongs to the pages as they were; the new ones start at rest.
    moveMode_ = Idle;
    settleInPlace_ = false;
    pressOnButton_ = false;
    // Joins the page count in the divisor of MouseMoving: with 3 pages, 30 units of pointer travel
    // ask for 10 units of page travel without it and 7.5 with it.
    slideMouseMovementPlusValue_ = FullScreenMouseMoveNeeded ? 1 : 0;
    try {
        slides_.clear();
        slidesCanvasGroup_.clear();
        slidesAnimStartPositions_.clear();
        slideCount_ = 0;
        prevIndex_ = 0;
        targetIndex_ = 0;
        container_ = &GetElement();
        if (container_->ChildCount() == 0) {
            MouseMoveAllowed = false;
        } else {
            if (containerLocalPositionSetAllowed) {
                container_->SetLocalPosition({0, 0});
            }
            InitializePages();
            if (CircleContainer && slideCount_ > 0) {
                InitializeCircles();
            }
        }
        if (platform::Element* counter = SlideCountContainer.Get()) {
            auto* text = counter->GetComponent<platform::Text>();
            if (!text) {
                text = counter->GetComponentInChildren<platform::Text>(platform::IncludeInactive::Yes);
            }
            if (!text) {
                throw platform::Failure("the page counter " + counter->Name() + " has no text");
            }
            uiSlideCountContainer_ = platform::Component::WeakOf(text);
            if (slideCount_ > 0) {
                text->SetText("1/" + std::to_string(slideCount_));
            }
        }
        InitializeButtons(setButtonsAlpha);
        // A negative target means no fade is pending, so AnimateButtons leaves the opacities just
        // set by InitializeButtons alone.
        animateUIPrevButtonTo_ = -1;
        animateUINextButtonTo_ = -1;
        animateUIButtonTime_ = 0;
        // Both flags must be set before FireInit, which stays silent on a carousel that is not
        // initialized or not enabled.
        initialized_ = true;
        isEnabled_ = true;
        disableClickEvents_ = false;
        FireInit();
    } catch (const std::exception& e) {
        LogFailure("Slider error in Start method: ", e);
    }
    // Stamped even after a failure; the first automatic advance waits a full interval from here.
    lastActionTime_ = Now();
}

// Lays the pages out for the chosen mode. When sliding they stand side by side, so a width of 400
// gives X 0, 400 and 800; when fading they share one place and all but the first are transparent.
void Slider::InitializePages() {
    slideWidth_ = container_->Width();
    int k = 0;
    for (platform::Element* child : container_->Children()) {
        // A hidden page is no page; its own flag decides, so a carousel set up while its view is
        // still hidden finds the same pages as one set up on screen.
        if (!child->ActiveSelf() || child->DestroyPending()) {
            continue;
        }
        child->SetLocalPosition({0, 0});
        if (UseFadeAnimation) {
            // Pages are counted among the active children: an inactive child 0 is no page, so the
            // first real page is the one shown.
            platform::OpacityGroup* group = child->GetOrAddComponent<platform::OpacityGroup>();
            slidesCanvasGroup_.push_back(platform::Component::WeakOf(group));
            if (k > 0) {
                child->SetLocalPosition({FadeOffset, 0});
                group->SetAlpha(0);
            } else {
                group->SetAlpha(1);
            }
        } else {
            child->SetLocalPosition({slideWidth_ * static_cast<float>(k), 0});
        }
        slides_.push_back(child->Weak());
        ++k;
    }
    slideCount_ = k;
    // Limit for the first page's leftward travel: 3 pages of 400 give 820, which is 20 beyond the
    // -800 at which the last page is in view. A single page can move less than 20.
    sliderMaxWidth_ = slideCount_ > 1 ? slideWidth_ * static_cast<float>(slideCount_ - 1) + DragEndTolerance
                                      : DragEndTolerance;
}

void Slider::InitializeCircles() {
    platform::Element* row = CircleContainer.Get();
    // Clears the dots of an earlier initialization, which would otherwise pile up.
    row->DestroyChildren();
    // Spreads the slots around the middle of the page width. With dots 20 apart, a width of 400
    // and 4 pages this is 5 + 200 - 40 = 165, so the slots are 165, 185, 205 and 225.
    circlesStartPosition_ =
        CircleWidth * 0.25f + slideWidth_ / 2 - CircleWidth * static_cast<float>(slideCount_) / 2;
    for (int i = 0; i < slideCount_; ++i) {
        SlideDots::AddDot(*row, "SliderCircleEmpty", {CircleSlot(i), 0});
    }
    platform::Element* current =
        dots_.AddPositionDot(*row, "SliderCircleFullWhite", {circlesStartPosition_, 0});
    // A colour string that does not parse leaves the position dot and the arrow buttons as they
    // are.
    if (auto color = platform::Color::ParseHtml(SetUIColorTo)) {
        if (auto* image = current->GetComponent<platform::Image>()) {
            image->SetColor(*color);
        }
        Colorizer(*color);
    }
}

// Without setButtonsAlpha both buttons start invisible. Otherwise Prev starts dim, since nothing
// lies before page 0, and Next starts full unless there is just one page.
void Slider::InitializeButtons(bool setButtonsAlpha) {
    // A new initialization replaces the buttons' click subscriptions rather than adding more.
    auto bind = [this](platform::Element& element, ArrowButtons::Side side, int step) {
        // The click handler reads targetIndex_ when it runs, so the step counts from the page
        // current at the click and not from the one at binding.
        platform::OpacityGroup* group =
            buttons_.Bind(side, element, [this, step] { Go(targetIndex_ + step); });
        // Caught in Initialize, which then skips its remaining steps, among them the init event.
        if (!group) {
            throw platform::Failure("the button " + element.Name() + " has no Button component");
        }
        return group;
    };
    if (platform::Element* prev = PrevButton.Get()) {
        bind(*prev, ArrowButtons::Prev, -1)->SetAlpha(setButtonsAlpha ? InactiveUIButtonAlpha : 0);
    }
    if (platform::Element* next = NextButton.Get()) {
        bind(*next, ArrowButtons::Next, +1)
            ->SetAlpha(!setButtonsAlpha ? 0 : (slideCount_ == 1 ? InactiveUIButtonAlpha : 1));
    }
}

void Slider::Update() {
    // processing_ can outlast isEnabled_: a carousel switched off keeps updating until
    // FinishAnimation, so that its last settle can complete.
    if (!processing_) {
        return;
    }
    platform::Canvas* canvas = GetElement().GetCanvas();
    // While a move started by Go is settling, disableClickEvents_ keeps the pointer from
    // interfering.
    if (canvas && initialized_ && isEnabled_ && MouseMoveAllowed && !disableClickEvents_) {
        const platform::Input& input = canvas->GetInput();
        // A finger that leaves the screen ends the drag like a release; a pointer merely resting
        // at an edge is no drag at all.
        const bool pressInProgress = input.PointerHeld() || forceClickCalled_;
        if (input.PointerReleased() || (pressInProgress && PointerOutsideScreen())) {
            moveMode_ = Idle;
            // The flag has to be cleared first, because CalculatePositions returns at once while
            // it is set. A forced drag never began with a press on the slider, so the pointer's
            // place is not checked for it.
            if (forceClickCalled_) {
                forceClickCalled_ = false;
                CalculatePositions(false);
            } else {
                CalculatePositions(true);
            }
            // The settle takes its first step in the next frame.
            return;
        }
        mousePosition_ = input.PointerPosition().X;
        if (input.PointerPressed()) {
            lastActionTime_ = Now();
            // With fewer than two pages there is nothing to drag, and a press elsewhere on the
            // screen must not move this carousel.
            if (slideCount_ >= 2 && PointerOverSlider()) {
                // Reference point for the release: CalculatePositions measures how far the page
                // has moved from here.
                targetStartPos_ = PageX(targetIndex_);
                moveMode_ = FollowingPointer;
                lastPosition_ = mousePosition_;
                // From the visitor's first press on, the gesture decides the page.
                forceSliderToThisIndex_ = -1;
                // Has to be found out at the press, since the pointer may be somewhere else by the
                // time of the release.
                pressOnButton_ = PointerOnPageButton();
                pressX_ = mousePosition_;
                FireSlide(beforeEvent_, "Slider - BeforeEventTriggerer failed: ");
            }
        }
        if (moveMode_ == FollowingPointer && mousePosition_ != lastPosition_) {
            MouseMoving();
        }
    }
    // Outside the pointer block on purpose: a settle must go on while input is blocked, dragging
    // is not allowed or the carousel is switched off.
    if (initialized_) {
        if (moveMode_ == SettlingBySlide) {
            FinalPositionMoverWithSlide();
        } else if (moveMode_ == SettlingByFade) {
            FinalPositionMoverWithFade();
        }
    }
    AnimateButtons();
    AutoAdvance();
}

bool Slider::PointerOutsideScreen() const {
    platform::Canvas* canvas = GetElement().GetCanvas();
    if (!canvas) {
        return false;
    }
    const platform::Vec2 p = canvas->GetInput().PointerPosition();
    const platform::Vec2 screen = canvas->Size();
    // The outermost pixels count as outside: on a canvas 1080 wide, X 0 and X 1079 both do.
    return p.X <= 0 || p.Y <= 0 || p.X >= screen.X - 1 || p.Y >= screen.Y - 1;
}

// Walks the elements under the pointer and accepts a hit that is the container or a direct child
// of it, compared by name. A child of "MenuView" met earlier in the list ends the search with no,
// so an open menu there keeps its presses to itself.
bool Slider::PointerOverSlider() {
    bool over = false;
    try {
        platform::Canvas* canvas = GetElement().GetCanvas();
        if (!canvas) {
            throw platform::Failure("the slider is on no canvas");
        }
        const std::string name = GetContainerName();
        for (platform::Element* hit : canvas->HitTest(canvas->GetInput().PointerPosition())) {
            platform::Element* parent = hit->Parent();
            if (parent && parent->Name() == "MenuView") {
                break;
            }
            if (hit->Name() == name || (parent && parent->Name() == name)) {
                over = true;
                break;
            }
        }
    } catch (const std::exception& e) {
        platform::Log::Error(platform::FailureText("Slider - RaycastClickToGetTheStartPosition error: ", e));
    }
    if (!over) {
        // A press or release elsewhere also counts as activity and puts off the automatic advance.
        lastActionTime_ = Now();
    }
    return over;
}

// Tells whether the topmost element under the pointer belongs to a usable button on a page.
// CalculatePositions uses the answer to tell a tap on that button from a swipe.
bool Slider::PointerOnPageButton() {
    platform::Canvas* canvas = GetElement().GetCanvas();
    if (!canvas) {
        return false;
    }
    platform::Element* top = canvas->HitTestTop(canvas->GetInput().PointerPosition());
    if (!top || !top->IsDescendantOf(GetElement())) {
        return false;
    }
    auto* button = top->GetComponentInParent<platform::Button>();
    // The search upwards can leave the carousel and find a button that encloses it, hence the
    // second descendant test.
    return button && button->Interactable() && button->GetElement().IsDescendantOf(GetElement());
}

// Moves all pages by a share of the pointer's travel since the last call. Each exit records the
// pointer position, so travel that was refused at a limit is not made up in one jump when the
// pointer turns back.
void Slider::MouseMoving() {
    const int divisor = slideMouseMovementPlusValue_ + slideCount_;
    if (divisor <= 0 || slides_.empty()) {
        lastPosition_ = mousePosition_;
        return;
    }
    // Pages follow more slowly the more of them there are: 40 units of pointer travel with 4 pages
    // and no extra value give 10.
    const float delta = (mousePosition_ - lastPosition_) / static_cast<float>(divisor);
    const float first = PageX(0) + delta;
    if (first >= DragEndTolerance || first <= -sliderMaxWidth_) {
        lastPosition_ = mousePosition_;
        return;
    }
    const float dt = static_cast<float>(FrameDuration());
    for (int i = 0; i < static_cast<int>(slides_.size()); ++i) {
        if (Page(i)) {
            const float x = PageX(i);
            // Covers only part of the step, depending on the frame time: a frame of 0.016 s gives
            // a factor of 0.8, so 8 of 10 units.
            SetPageX(i, AnimHelper::Lerp(x, x + delta, dt * 50));
        }
    }
    if (platform::OpacityGroup* dot = CurrentCircleCanvas()) {
        // The position dot dims towards 0.2 during a drag, and the settle that follows brings it
        // back to 1.
        dot->SetAlpha(AnimHelper::SmoothStep(dot->Alpha(), 0.2f, dt * 12));
    }
    lastPosition_ = mousePosition_;
    lastActionTime_ = Now();
}

// Decides the page to settle on and prepares the movement towards it. An index chosen beforehand
// wins, then a tap on a page's button, then the distance dragged. checkRaycast is true for a real
// release, which must lie over the slider, and false for calls from code.
void Slider::CalculatePositions(bool checkRaycast) {
    // A forced drag is still running; Update calls again when it ends.
    if (forceClickCalled_) {
        return;
    }
    lastActionTime_ = Now();
    moveMode_ = Idle;
    if (checkRaycast && !PointerOverSlider()) {
        return;
    }
    try {
        // Emptied first, so that a failure before the new shift is known leaves no old one behind,
        // and the code after the catch does not start a slide with it.
        fixPosition_.reset();
        slideFixVector_ = {};
        slidesAnimStartPositions_.clear();
        int index = forceSliderToThisIndex_;
        platform::Canvas* canvas = GetElement().GetCanvas();
        const float dragThreshold = canvas ? canvas->DragThreshold() : 0;
        if (index == -1 && pressOnButton_ && std::fabs(mousePosition_ - pressX_) < dragThreshold) {
            // The press was a tap on a page's button (its click happened): the page stays.
            index = targetIndex_;
        } else if (index == -1) {
            const float d = (PageX(targetIndex_) - targetStartPos_) / slideWidth_;
            index = d < 0.3f ? targetIndex_ + 1 : (d > 0.3f ? targetIndex_ - 1 : -1);
        }
        pressOnButton_ = false;
        // Keeps the index on an existing page: with 3 pages, 3 becomes 2 and -1 becomes 0.
        const int idx = std::max(0, std::min(index, slideCount_ - 1));
        // Must be compared before targetIndex_ is overwritten below.
        settleInPlace_ = idx == targetIndex_;
        if (!UseFadeAnimation) {
            for (int i = 0; i < static_cast<int>(slides_.size()); ++i) {
                platform::Element* page = Page(i);
                slidesAnimStartPositions_.push_back(page ? page->LocalPosition() : platform::Vec2{});
            }
            // One shift for all pages brings the target to X 0. Pages of width 400 dragged to
            // -100, 300 and 700 with target 1 get a shift of -300 and end at -400, 0 and 400.
            fixPosition_ = -PageX(idx);
            slideFixVector_ = {*fixPosition_, 0};
        } else if (forceSliderToThisIndex_ == -1 && idx != targetIndex_) {
            // A drag leaves the page it started on, so that page is the one to fade out.
            prevIndex_ = targetIndex_;
        }
        targetIndex_ = idx;
        // Marks the time in which an after handler runs, so that switching the carousel off from
        // there does not re-enter this method through SetAvailabilityTo.
        deciding_ = true;
        FireSlide(afterEvent_, "Slider - AfterEvent failed: ");
        deciding_ = false;

        // Worked out after the event, because a handler may have called ForceDisableButtons.
        const bool canPrev = targetIndex_ != 0 && !forceDisableBTNs_;
        const bool canNext = targetIndex_ != slideCount_ - 1 && !forceDisableBTNs_;
        buttons_.SetInteractable(ArrowButtons::Prev, canPrev);
        animateUIPrevButtonTo_ = canPrev ? 1 : InactiveUIButtonAlpha;
        buttons_.SetInteractable(ArrowButtons::Next, canNext);
        animateUINextButtonTo_ = canNext ? 1 : InactiveUIButtonAlpha;
        animateUIButtonTime_ = Now();

        if (platform::Text* counter = uiSlideCountContainer_.Get()) {
            // The counter shows pages from 1, so index 0 of 3 pages reads "1/3".
            counter->SetText(std::to_string(targetIndex_ + 1) + "/" + std::to_string(slideCount_));
        }
    } catch (const std::exception& e) {
        LogFailure("Slider - CalculatePositions error in " + GetContainerName() + ": ", e);
    }

    // Reached after a logged failure too. Fading then settles on whatever page targetIndex_ holds,
    // while sliding needs a shift to have been computed.
    startTime_ = Now();
    if (UseFadeAnimation) {
        moveMode_ = SettlingByFade;
        // A settle on the page already shown brings it back from wherever the drag left it; only
        // a new page enters from the side.
        platform::Element* incoming = Page(targetIndex_);
        if (incoming && !settleInPlace_) {
            // A later page comes in from the right at 200, an earlier one from the left at -200,
            // transparent at first.
            incoming->SetLocalPosition({prevIndex_ < targetIndex_ ? FadeEntry : -FadeEntry, 0});
            incoming->GetOrAddComponent<platform::OpacityGroup>()->SetAlpha(0);
        }
    } else if (fixPosition_) {
        moveMode_ = SettlingBySlide;
    } else {
        moveMode_ = Idle;
        fixPosition_ = 0;
    }
}

// Runs once per frame during a slide settle and moves each page from where it is now towards its
// recorded start plus the common shift.
void Slider::FinalPositionMoverWithSlide() {
    // The chosen index has served its purpose; the next decision belongs to the gesture again.
    forceSliderToThisIndex_ = -1;
    timeStep_ = 0.25f;
    // An after handler may have re-initialized the carousel, which empties the start positions.
    // Ending the settle here avoids indexing past their end.
    if (static_cast<int>(slidesAnimStartPositions_.size()) != slideCount_) {
        FinishAnimation();
        return;
    }
    const float shift = fixPosition_.value_or(0);
    for (int i = 0; i < slideCount_; ++i) {
        platform::Element* page = Page(i);
        if (!page) {
            continue;
        }
        const platform::Vec2 start = slidesAnimStartPositions_[static_cast<size_t>(i)];
        const float to = start.X + shift;
        const float x = page->LocalPosition().X;
        // Moves a page only while it is short of its goal, whichever side it comes from, so a page
        // that has arrived stays put.
        if ((to > start.X && x < to) || (to < start.X && x > to)) {
            page->SetLocalPosition({AnimHelper::SmoothStep(x, to, timeStep_), start.Y});
        }
    }
    if (platform::Element* dot = CurrentCircle()) {
        dot->SetLocalPosition(
            {AnimHelper::SmoothStep(dot->LocalPosition().X, CircleSlot(targetIndex_), timeStep_), 0});
    }
    if (platform::OpacityGroup* dot = CurrentCircleCanvas()) {
        dot->SetAlpha(AnimHelper::SmoothStep(dot->Alpha(), 1, timeStep_));
    }
    // Page 0 speaks for all, as they share one shift. Rounding ends the approach: with a goal of
    // -400, an X of -399.6 is close enough.
    if (Page(0) && std::lround(PageX(0)) == std::lround(slidesAnimStartPositions_[0].X + shift)) {
        FinishAnimation();
    }
    // A settle counts as activity, so the automatic interval starts only when it is over.
    lastActionTime_ = Now();
}

// Runs once per frame during a fade settle, bringing the incoming page to X 0 while the outgoing
// one drifts aside and disappears.
void Slider::FinalPositionMoverWithFade() {
    forceSliderToThisIndex_ = -1;
    // Grows from 0 to 1 in half a second and is added to the opacity anew each frame. At 60 frames
    // a second the steps are about 0.033, 0.067, 0.1 and so on, so the sum passes 1 on the eighth
    // frame unless the page arrives first.
    const float s = static_cast<float>((Now() - startTime_) * 2);
    timeStep_ = s;
    platform::Element* incoming = Page(targetIndex_);
    // With nothing to leave there is no outgoing page; otherwise the same page would be faded in
    // and out at once.
    platform::Element* outgoing = settleInPlace_ || prevIndex_ == targetIndex_ ? nullptr : Page(prevIndex_);
    if (incoming) {
        incoming->SetLocalPosition({AnimHelper::SmoothStep(incoming->LocalPosition().X, 0, s), 0});
        platform::OpacityGroup* group = incoming->GetOrAddComponent<platform::OpacityGroup>();
        group->SetAlpha(Clamp01(group->Alpha() + s));
    }
    if (outgoing) {
        platform::OpacityGroup* group = outgoing->GetOrAddComponent<platform::OpacityGroup>();
        group->SetAlpha(Clamp01(group->Alpha() - s));
        const platform::Vec2 p = outgoing->LocalPosition();
        // Going forward, the old page leaves to the left towards -200. Going back, it moves right
        // and is drawn to 100, where waiting pages stand after setup.
        if (prevIndex_ < targetIndex_) {
            outgoing->SetLocalPosition({AnimHelper::SmoothStep(p.X, -FadeEntry, s), p.Y});
        } else {
            const float x = AnimHelper::SmoothStep(p.X, FadeEntry, s);
            outgoing->SetLocalPosition({AnimHelper::Lerp(x, FadeOffset, s), AnimHelper::Lerp(p.Y, 0, s)});
        }
    }
    if (platform::Element* dot = CurrentCircle()) {
        dot->SetLocalPosition({AnimHelper::SmoothStep(dot->LocalPosition().X, CircleSlot(targetIndex_), s),
                               dot->LocalPosition().Y});
    }
    if (platform::OpacityGroup* dot = CurrentCircleCanvas()) {
        dot->SetAlpha(AnimHelper::SmoothStep(dot->Alpha(), 1, s));
    }
    // Within one unit of its place the page counts as arrived. The opacities are then set to their
    // exact ends, so neither page stays half transparent.
    if (incoming && incoming->LocalPosition().X > -1 && incoming->LocalPosition().X < 1) {
        if (outgoing) {
            outgoing->GetOrAddComponent<platform::OpacityGroup>()->SetAlpha(0);
        }
        incoming->GetOrAddComponent<platform::OpacityGroup>()->SetAlpha(1);
        if (platform::Element* dot = CurrentCircle()) {
            dot->SetLocalPosition({CircleSlot(targetIndex_), dot->LocalPosition().Y});
        }
        FinishAnimation();
    } else if (!incoming) {
        // A target page destroyed on the way must still end the settle, or the clicks blocked by
        // Go would stay blocked.
        FinishAnimation();
    }
    lastActionTime_ = Now();
}

// Common end of both settles: releases the input that Go locked and puts the position dot exactly
// on its slot, since the approach may stop slightly short.
void Slider::FinishAnimation() {
    moveMode_ = Idle;
    disableClickEvents_ = false;
    buttons_.SetInteractable(true);
    if (platform::Element* dot = CurrentCircle()) {
        dot->SetLocalPosition({CircleSlot(targetIndex_), 0});
    }
    FireSlide(finishEvent_, "Slider - FinishEvent failed: ");
    // A carousel that was switched off stops updating here, now that its last settle is done.
    processing_ = isEnabled_;
}

void Slider::AnimateButtons() {
    const float t = static_cast<float>((Now() - animateUIButtonTime_) / ButtonFadeSeconds);
    auto step = [t](float& target, platform::OpacityGroup* group) {
        if (target < 0 || !group) {
            return;
        }
        group->SetAlpha(AnimHelper::SmoothStep(group->Alpha(), target, t));
        if (group->Alpha() == target) {
            target = -1;
        }
    };
    step(animateUIPrevButtonTo_, buttons_.Group(ArrowButtons::Prev));
    step(animateUINextButtonTo_, buttons_.Group(ArrowButtons::Next));
}

// Moves on after a quiet interval and wraps from the last page to the first. Intervals below 1
// second turn it off.
void Slider::AutoAdvance() {
    const double now = Now();
    if (initialized_ && isEnabled_ && AutoSlideInterval >= 1 && lastActionTime_ > 0 &&
        now > lastActionTime_ + AutoSlideInterval) {
        Go(targetIndex_ == slideCount_ - 1 ? 0 : targetIndex_ + 1);
        lastActionTime_ = now;
    }
}

// Common entry for the arrow buttons and the automatic advance. A refused call still restarts the
// quiet interval, because the time is stamped first.
void Slider::Go(int goToIndex) {
    lastActionTime_ = Now();
    if (disableClickEvents_ || !isEnabled_ || forceDisableBTNs_) {
        return;
    }
    moveMode_ = Idle;
    // Remembered as the page that a fade has to take out.
    prevIndex_ = targetIndex_;
    const int index = std::max(0, std::min(goToIndex, slideCount_ - 1));
    // Must return before the locks below: without a settle, FinishAnimation would not come to
    // release them.
    if (index == targetIndex_) {
        return;
    }
    buttons_.SetInteractable(false);
    slideFixVector_ = {};
    disableClickEvents_ = true;
    // Makes CalculatePositions take this page and ignore the gesture. The pointer check is skipped
    // as well, since an arrow button may lie outside the pages.
    forceSliderToThisIndex_ = index;
    CalculatePositions(false);
}

void Slider::SetAvailabilityTo(bool newStatus, bool triggerClickDown) {
    isEnabled_ = newStatus;
    if (newStatus) {
        // Only switching on touches processing_; after switching off, FinishAnimation clears it
        // when the pages are at rest.
        processing_ = true;
    }
    animateUIPrevButtonTo_ = isEnabled_ && !forceDisableBTNs_ && targetIndex_ > 0 ? 1 : InactiveUIButtonAlpha;
    animateUINextButtonTo_ =
        forceDisableBTNs_ || !isEnabled_ || targetIndex_ == slideCount_ - 1 ? InactiveUIButtonAlpha : 1;
    animateUIButtonTime_ = Now();
    lastActionTime_ = Now();
    // Switched off by a handler of the after event, the carousel keeps the settle just decided
    // (deciding again from the drag would send it elsewhere).
    if (!newStatus && !deciding_) {
        // Ends a drag in progress and lets the pages settle properly, so they do not stop halfway.
        moveMode_ = Idle;
        CalculatePositions(false);
    }
    if (triggerClickDown && isEnabled_ && MouseMoveAllowed) {
        disableClickEvents_ = false;
        // Stands in for a press: Update treats the pointer as held until it is released or leaves
        // the screen, and then clears the flag.
        forceClickCalled_ = true;
        lastPosition_ = 0;
        platform::Canvas* canvas = GetElement().GetCanvas();
        mousePosition_ = canvas ? canvas->GetInput().PointerPosition().X : 0;
        moveMode_ = FollowingPointer;
        try {
            MouseMoving();
        } catch (const std::exception& e) {
            LogFailure("Slider SetAvailabilityTo exception: ", e);
        }
    }
}

// Dims and locks the arrow buttons. Go checks the same flag, so the automatic advance stops too,
// while dragging still works.
void Slider::ForceDisableButtons() {
    forceDisableBTNs_ = true;
    buttons_.SetInteractable(false);
    animateUIPrevButtonTo_ = InactiveUIButtonAlpha;
    animateUINextButtonTo_ = InactiveUIButtonAlpha;
    animateUIButtonTime_ = Now();
}

// Hides or shows every page but the current one. Hidden pages keep their index, but an Initialize
// run meanwhile would leave them out, as it takes active children only.
void Slider::SetInactiveSlidesVisibilityTo(bool setTo) {
    for (int i = 0; i < static_cast<int>(slides_.size()); ++i) {
        if (i == targetIndex_) {
            continue;
        }
        if (platform::Element* page = Page(i)) {
            page->SetActive(setTo);
        }
    }
}

// Allows one callback per event. A second one, while the first is still subscribed, is logged and
// gets an empty subscription back; the exception thrown here does not leave the method.
template <typename Event, typename Callback>
platform::CallbackSubscription Slider::Register(Event& event, Callback callback, const char* failure) {
    try {
        if (!event.Empty()) {
            throw platform::Failure("an item with the same key has already been added. Key: " +
                                    GetElement().Name());
        }
        return event.Add(std::move(callback));
    } catch (const std::exception& e) {
        LogFailure(failure, e);
    }
    return {};
}

platform::CallbackSubscription Slider::OnInit(InitCallback callback) {
    return Register(initEvent_, std::move(callback), "Slider - OnInit event cant assigned: ");
}

platform::CallbackSubscription Slider::Before(SlideCallback callback) {
    return Register(beforeEvent_, std::move(callback), "Slider - Before event cant assigned: ");
}

platform::CallbackSubscription Slider::After(SlideCallback callback) {
    return Register(afterEvent_, std::move(callback), "Slider - After event cant assigned: ");
}

platform::CallbackSubscription Slider::Finish(SlideCallback callback) {
    return Register(finishEvent_, std::move(callback), "Slider - Finish event cant assigned: ");
}

// Hands the container and the pages to the init callback. A handler that throws is logged and does
// not make Initialize fail.
void Slider::FireInit() {
    if (initEvent_.Empty() || !container_ || !isEnabled_ || !initialized_) {
        return;
    }
    const Pages pages = GetSlides();
    initEvent_.ForEach([&](const InitCallback& callback) {
        try {
            callback(container_, pages);
        } catch (const std::exception& e) {
            LogFailure("Slider - InitEventTriggerer failed: ", e);
        }
    });
}

// Shared by the before, after and finish events. The before event still reports the page being
// left, while the after event runs once targetIndex_ has changed. A carousel that is switched off
// fires none of them.
void Slider::FireSlide(platform::CallbackList<void(int, platform::Element*, const Pages&)>& event,
                       const char* failure) {
    if (event.Empty() || !container_ || !isEnabled_ || !initialized_) {
        return;
    }
    // The list keeps a running callback alive, so it may register or re-initialize meanwhile.
    const Pages pages = GetSlides();
    event.ForEach([&](const SlideCallback& callback) {
        try {
            callback(targetIndex_, Page(targetIndex_), pages);
        } catch (const std::exception& e) {
            LogFailure(failure, e);
        }
    });
}

void Slider::Colorizer(const std::string& colorStr) {
    if (auto color = platform::Color::ParseHtml(colorStr)) {
        Colorizer(*color);
    }
}

// Colours the arrow buttons only, using a button's own image or else the first one below it,
// inactive ones included.
void Slider::Colorizer(platform::Color setColor) {
    try {
        for (platform::Element* button : {PrevButton.Get(), NextButton.Get()}) {
            if (!button) {
                continue;
            }
            auto* image = button->GetComponent<platform::Image>();
            if (!image) {
                image = button->GetComponentInChildren<platform::Image>(platform::IncludeInactive::Yes);
            }
            if (!image) {
                throw platform::Failure("the button " + button->Name() + " has no picture");
            }
            image->SetColor(setColor);
        }
    } catch (const std::exception& e) {
        LogFailure("Slider - Colorizer error: ", e);
    }
}

// Ties each public setting to the name under which the property list knows it. The string is
// separate from the C++ name, so renaming a field does not change it.
void Slider::DeclareProperties(platform::PropertyList<Slider>& list) {
    list.Property("AutoInitialize", &Slider::AutoInitialize);
    list.Property("MouseMoveAllowed", &Slider::MouseMoveAllowed);
    list.Property("UseFadeAnimation", &Slider::UseFadeAnimation);
    list.Property("FullScreenMouseMoveNeeded", &Slider::FullScreenMouseMoveNeeded);
    list.Property("AutoSlideInterval", &Slider::AutoSlideInterval);
    list.Property("SetUIColorTo", &Slider::SetUIColorTo);
    list.Property("CircleContainer", &Slider::CircleContainer);
    list.Property("SlideCountContainer", &Slider::SlideCountContainer);
    list.Property("PrevButton", &Slider::PrevButton);
    list.Property("NextButton", &Slider::NextButton);
    list.Property("CircleWidth", &Slider::CircleWidth);
    list.Property("InactiveUIButtonAlpha", &Slider::InactiveUIButtonAlpha);
}

} // namespace guide
