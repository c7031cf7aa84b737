#include "app/widgets/Slider.h"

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

constexpr float FadeOffset = 100;
constexpr float FadeEntry = 200;
constexpr float DragEndTolerance = 20;
constexpr double ButtonFadeSeconds = 0.3;

void LogFailure(const std::string& prefix, const std::exception& e) {
    platform::Log::Error(platform::FailureLine(prefix, e));
}

platform::OpacityGroup* GroupOf(platform::Element& element) {
    auto* group = element.GetComponent<platform::OpacityGroup>();
    return group ? group : element.AddComponent<platform::OpacityGroup>();
}

float Clamp01(float value) {
    return std::clamp(value, 0.f, 1.f);
}

} // namespace

double Slider::Now() const {
    return const_cast<Slider*>(this)->Sequences().Scheduler().Loop().Time();
}

double Slider::FrameDuration() const {
    return const_cast<Slider*>(this)->Sequences().Scheduler().Loop().DeltaTime();
}

platform::Element* Slider::Page(int index) const {
    if (index < 0 || index >= static_cast<int>(Slides.size())) {
        return nullptr;
    }
    return Slides[static_cast<size_t>(index)].Get();
}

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
    return CirclesStartPosition + CircleWidth * static_cast<float>(index);
}

Slider::Pages Slider::GetSlides() const {
    Pages pages;
    pages.reserve(Slides.size());
    for (const auto& slide : Slides) {
        pages.push_back(slide.Get());
    }
    return pages;
}

std::string Slider::GetContainerName() const {
    return Container ? Container->Name() : GetElement().Name();
}

void Slider::Start() {
    if (AutoInitialize) {
        Initialize(true, true);
    }
}

void Slider::InitializeIfNeeded(bool SetButtonsAlpha) {
    if (Initialized) {
        SetAvailabilityTo(true, false);
    } else {
        Initialize(SetButtonsAlpha, true);
    }
}

void Slider::Initialize(bool SetButtonsAlpha, bool ContainerLocalPositionSetAllowed) {
    ForceSliderToThisIndex = 0;
    SlideMouseMovementPlusValue = FullScreenMouseMoveNeeded ? 1 : 0;
    try {
        Slides.clear();
        SlidesCanvasGroup.clear();
        SlidesAnimStartPositions.clear();
        SlideCount = 0;
        PrevIndex = 0;
        TargetIndex = 0;
        Container = &GetElement();
        if (Container->ChildCount() == 0) {
            MouseMoveAllowed = false;
        } else {
            if (ContainerLocalPositionSetAllowed) {
                Container->SetLocalPosition({0, 0});
            }
            InitializePages();
            if (CircleContainer && SlideCount > 0) {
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
            UISlideCountContainer = platform::Component::WeakOf(text);
            if (SlideCount > 0) {
                text->SetText("1/" + std::to_string(SlideCount));
            }
        }
        InitializeButtons(SetButtonsAlpha);
        AnimateUIPrevButtonTo = -1;
        AnimateUINextButtonTo = -1;
        AnimateUIButtonTime = 0;
        Initialized = true;
        IsEnabled = true;
        DisableClickEvents = false;
        FireInit();
    } catch (const std::exception& e) {
        LogFailure("Slider error in Start method: ", e);
    }
    LastActionTime = Now();
}

void Slider::InitializePages() {
    SlideWidth = Container->Width();
    int k = 0;
    for (platform::Element* child : Container->Children()) {
        // A hidden page is no page; its own flag decides, so a carousel set up while its view is
        // still hidden finds the same pages as one set up on screen.
        if (!child->ActiveSelf() || child->DestroyPending()) {
            continue;
        }
        child->SetLocalPosition({0, 0});
        if (UseFadeAnimation) {
            platform::OpacityGroup* group = GroupOf(*child);
            SlidesCanvasGroup.push_back(platform::Component::WeakOf(group));
            if (child->SiblingIndex() > 0) {
                child->SetLocalPosition({FadeOffset, 0});
                group->SetAlpha(0);
            }
        } else {
            child->SetLocalPosition({SlideWidth * static_cast<float>(k), 0});
        }
        Slides.push_back(child->Weak());
        ++k;
    }
    SlideCount = k;
    SliderMaxWidth = SlideCount > 1 ? SlideWidth * static_cast<float>(SlideCount - 1) + DragEndTolerance
                                    : DragEndTolerance;
}

void Slider::InitializeCircles() {
    platform::Element* row = CircleContainer.Get();
    row->DestroyChildren();
    CirclesStartPosition =
        CircleWidth * 0.25f + SlideWidth / 2 - CircleWidth * static_cast<float>(SlideCount) / 2;
    for (int i = 0; i < SlideCount; ++i) {
        platform::Element* dot = InstantiateWidgetTemplate("SliderCircleEmpty", *row);
        dot->SetLocalPosition({CircleSlot(i), 0});
    }
    platform::Element* current = InstantiateWidgetTemplate("SliderCircleFullWhite", *row);
    current->SetLocalPosition({CirclesStartPosition, 0});
    CurrentCircle = current->Weak();
    CurrentCircleCanvas = platform::Component::WeakOf(GroupOf(*current));
    if (auto color = platform::Color::ParseHtml(SetUIColorTo)) {
        if (auto* image = current->GetComponent<platform::Image>()) {
            image->SetColor(*color);
        }
        Colorizer(*color);
    }
}

void Slider::InitializeButtons(bool SetButtonsAlpha) {
    auto bind = [this](platform::Element* element, int step, int& handlerId,
                       platform::WeakRef<platform::Button>& handlerButton,
                       platform::WeakRef<platform::Button>& button,
                       platform::WeakRef<platform::OpacityGroup>& group) -> platform::OpacityGroup* {
        auto* b = element->GetComponent<platform::Button>();
        if (!b) {
            throw platform::Failure("the button " + element->Name() + " has no Button component");
        }
        // A new initialization replaces its own click handler rather than adding another.
        if (platform::Button* old = handlerButton.Get()) {
            old->RemoveClickHandler(handlerId);
        }
        auto self = platform::Component::WeakOf(this);
        handlerId = b->AddClickHandler([self, step] {
            if (Slider* slider = self.Get()) {
                slider->Go(slider->TargetIndex + step);
            }
        });
        handlerButton = platform::Component::WeakOf(b);
        button = handlerButton;
        platform::OpacityGroup* g = GroupOf(*element);
        group = platform::Component::WeakOf(g);
        return g;
    };
    if (platform::Element* prev = PrevButton.Get()) {
        auto* group = bind(prev, -1, prevClickHandler_, prevHandlerButton_, UIPrevButton, UIPrevButtonCanvas);
        group->SetAlpha(SetButtonsAlpha ? InactiveUIButtonAlpha : 0);
    }
    if (platform::Element* next = NextButton.Get()) {
        auto* group = bind(next, +1, nextClickHandler_, nextHandlerButton_, UINextButton, UINextButtonCanvas);
        group->SetAlpha(!SetButtonsAlpha ? 0 : (SlideCount == 1 ? InactiveUIButtonAlpha : 1));
    }
}

void Slider::Update() {
    if (!processing_) {
        return;
    }
    platform::Canvas* canvas = GetElement().GetCanvas();
    if (canvas && Initialized && IsEnabled && MouseMoveAllowed && !DisableClickEvents) {
        const platform::Input& input = canvas->GetInput();
        // A finger that leaves the screen ends the drag like a release; a pointer merely resting
        // at an edge is no drag at all.
        const bool pressInProgress = input.PointerHeld() || ForceClickCalled;
        if (input.PointerReleased() || (pressInProgress && PointerOutsideScreen())) {
            MoveMode = Idle;
            if (ForceClickCalled) {
                ForceClickCalled = false;
                CalculatePositions(false);
            } else {
                CalculatePositions(true);
            }
            return;
        }
        MousePosition = input.PointerPosition().X;
        if (input.PointerPressed()) {
            LastActionTime = Now();
            if (SlideCount >= 2 && PointerOverSlider()) {
                TargetStartPos = PageX(TargetIndex);
                MoveMode = FollowingPointer;
                LastPosition = MousePosition;
                FireSlide(BeforeEvent, "Slider - BeforeEventTriggerer failed: ");
            }
        }
        if (MoveMode == FollowingPointer && MousePosition != LastPosition) {
            MouseMoving();
        }
    }
    if (Initialized) {
        if (MoveMode == SettlingBySlide) {
            FinalPositionMoverWithSlide();
        } else if (MoveMode == SettlingByFade) {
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
    return p.X <= 0 || p.Y <= 0 || p.X >= screen.X - 1 || p.Y >= screen.Y - 1;
}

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
        LastActionTime = Now();
    }
    return over;
}

void Slider::MouseMoving() {
    const int divisor = SlideMouseMovementPlusValue + SlideCount;
    if (divisor <= 0 || Slides.empty()) {
        LastPosition = MousePosition;
        return;
    }
    const float delta = (MousePosition - LastPosition) / static_cast<float>(divisor);
    const float first = PageX(0) + delta;
    if (first >= DragEndTolerance || first <= -SliderMaxWidth) {
        LastPosition = MousePosition;
        return;
    }
    const float dt = static_cast<float>(FrameDuration());
    for (int i = 0; i < static_cast<int>(Slides.size()); ++i) {
        if (Page(i)) {
            const float x = PageX(i);
            SetPageX(i, AnimHelper::Lerp(x, x + delta, dt * 50));
        }
    }
    if (platform::OpacityGroup* dot = CurrentCircleCanvas.Get()) {
        dot->SetAlpha(AnimHelper::SmoothStep(dot->Alpha(), 0.2f, dt * 12));
    }
    LastPosition = MousePosition;
    LastActionTime = Now();
}

void Slider::CalculatePositions(bool CheckRaycast) {
    if (ForceClickCalled) {
        return;
    }
    LastActionTime = Now();
    MoveMode = Idle;
    if (CheckRaycast && !PointerOverSlider()) {
        return;
    }
    try {
        FixPosition.reset();
        SlideFixVector = {};
        SlidesAnimStartPositions.clear();
        int index = ForceSliderToThisIndex;
        if (index == -1) {
            const float d = (PageX(TargetIndex) - TargetStartPos) / SlideWidth;
            index = d < 0.3f ? TargetIndex + 1 : (d > 0.3f ? TargetIndex - 1 : -1);
        }
        const int idx = std::max(0, std::min(index, SlideCount - 1));
        if (!UseFadeAnimation) {
            for (int i = 0; i < static_cast<int>(Slides.size()); ++i) {
                platform::Element* page = Page(i);
                SlidesAnimStartPositions.push_back(page ? page->LocalPosition() : platform::Vec2{});
            }
            FixPosition = -PageX(idx);
            SlideFixVector = {*FixPosition, 0};
        } else if (ForceSliderToThisIndex == -1 && idx != TargetIndex) {
            // A drag leaves the page it started on, so that page is the one to fade out.
            PrevIndex = TargetIndex;
        }
        TargetIndex = idx;
        FireSlide(AfterEvent, "Slider - AfterEvent failed: ");

        const bool canPrev = TargetIndex != 0 && !ForceDisableBTNs;
        const bool canNext = TargetIndex != SlideCount - 1 && !ForceDisableBTNs;
        SetButtonState(UIPrevButton.Get(), canPrev);
        AnimateUIPrevButtonTo = canPrev ? 1 : InactiveUIButtonAlpha;
        SetButtonState(UINextButton.Get(), canNext);
        AnimateUINextButtonTo = canNext ? 1 : InactiveUIButtonAlpha;
        AnimateUIButtonTime = Now();

        if (platform::Text* counter = UISlideCountContainer.Get()) {
            counter->SetText(std::to_string(TargetIndex + 1) + "/" + std::to_string(SlideCount));
        }
    } catch (const std::exception& e) {
        LogFailure("Slider - CalculatePositions error in " + GetContainerName() + ": ", e);
    }

    StartTime = Now();
    if (UseFadeAnimation) {
        MoveMode = SettlingByFade;
        if (platform::Element* incoming = Page(TargetIndex)) {
            incoming->SetLocalPosition({PrevIndex < TargetIndex ? FadeEntry : -FadeEntry, 0});
            GroupOf(*incoming)->SetAlpha(0);
        }
    } else if (FixPosition) {
        MoveMode = SettlingBySlide;
    } else {
        MoveMode = Idle;
        FixPosition = 0;
    }
}

void Slider::FinalPositionMoverWithSlide() {
    ForceSliderToThisIndex = -1;
    TimeStep = 0.25f;
    if (static_cast<int>(SlidesAnimStartPositions.size()) != SlideCount) {
        FinishAnimation();
        return;
    }
    const float shift = FixPosition.value_or(0);
    for (int i = 0; i < SlideCount; ++i) {
        platform::Element* page = Page(i);
        if (!page) {
            continue;
        }
        const platform::Vec2 start = SlidesAnimStartPositions[static_cast<size_t>(i)];
        const float to = start.X + shift;
        const float x = page->LocalPosition().X;
        if ((to > start.X && x < to) || (to < start.X && x > to)) {
            page->SetLocalPosition({AnimHelper::SmoothStep(x, to, TimeStep), start.Y});
        }
    }
    if (platform::Element* dot = CurrentCircle.Get()) {
        dot->SetLocalPosition(
            {AnimHelper::SmoothStep(dot->LocalPosition().X, CircleSlot(TargetIndex), TimeStep), 0});
    }
    if (platform::OpacityGroup* dot = CurrentCircleCanvas.Get()) {
        dot->SetAlpha(AnimHelper::SmoothStep(dot->Alpha(), 1, TimeStep));
    }
    if (Page(0) && std::lround(PageX(0)) == std::lround(SlidesAnimStartPositions[0].X + shift)) {
        FinishAnimation();
    }
    LastActionTime = Now();
}

void Slider::FinalPositionMoverWithFade() {
    ForceSliderToThisIndex = -1;
    const float s = static_cast<float>((Now() - StartTime) * 2);
    TimeStep = s;
    platform::Element* incoming = Page(TargetIndex);
    platform::Element* outgoing = Page(PrevIndex);
    if (incoming) {
        incoming->SetLocalPosition({AnimHelper::SmoothStep(incoming->LocalPosition().X, 0, s), 0});
        platform::OpacityGroup* group = GroupOf(*incoming);
        group->SetAlpha(Clamp01(group->Alpha() + s));
    }
    if (outgoing) {
        platform::OpacityGroup* group = GroupOf(*outgoing);
        group->SetAlpha(Clamp01(group->Alpha() - s));
        const platform::Vec2 p = outgoing->LocalPosition();
        if (PrevIndex < TargetIndex) {
            outgoing->SetLocalPosition({AnimHelper::SmoothStep(p.X, -FadeEntry, s), p.Y});
        } else {
            const float x = AnimHelper::SmoothStep(p.X, FadeEntry, s);
            outgoing->SetLocalPosition({AnimHelper::Lerp(x, FadeOffset, s), AnimHelper::Lerp(p.Y, 0, s)});
        }
    }
    if (platform::Element* dot = CurrentCircle.Get()) {
        dot->SetLocalPosition({AnimHelper::SmoothStep(dot->LocalPosition().X, CircleSlot(TargetIndex), s),
                               dot->LocalPosition().Y});
    }
    if (platform::OpacityGroup* dot = CurrentCircleCanvas.Get()) {
        dot->SetAlpha(AnimHelper::SmoothStep(dot->Alpha(), 1, s));
    }
    if (incoming && incoming->LocalPosition().X > -1 && incoming->LocalPosition().X < 1) {
        if (outgoing) {
            GroupOf(*outgoing)->SetAlpha(0);
        }
        GroupOf(*incoming)->SetAlpha(1);
        if (platform::Element* dot = CurrentCircle.Get()) {
            dot->SetLocalPosition({CircleSlot(TargetIndex), dot->LocalPosition().Y});
        }
        FinishAnimation();
    } else if (!incoming) {
        FinishAnimation();
    }
    LastActionTime = Now();
}

void Slider::FinishAnimation() {
    MoveMode = Idle;
    DisableClickEvents = false;
    SetButtonState(UIPrevButton.Get(), true);
    SetButtonState(UINextButton.Get(), true);
    if (platform::Element* dot = CurrentCircle.Get()) {
        dot->SetLocalPosition({CircleSlot(TargetIndex), 0});
    }
    FireSlide(FinishEvent, "Slider - FinishEvent failed: ");
    processing_ = IsEnabled;
}

void Slider::AnimateButtons() {
    const float t = static_cast<float>((Now() - AnimateUIButtonTime) / ButtonFadeSeconds);
    auto step = [t](float& target, platform::OpacityGroup* group) {
        if (target < 0 || !group) {
            return;
        }
        group->SetAlpha(AnimHelper::SmoothStep(group->Alpha(), target, t));
        if (group->Alpha() == target) {
            target = -1;
        }
    };
    step(AnimateUIPrevButtonTo, UIPrevButtonCanvas.Get());
    step(AnimateUINextButtonTo, UINextButtonCanvas.Get());
}

void Slider::AutoAdvance() {
    const double now = Now();
    if (Initialized && IsEnabled && AutoSlideInterval >= 1 && LastActionTime > 0 &&
        now > LastActionTime + AutoSlideInterval) {
        Go(TargetIndex == SlideCount - 1 ? 0 : TargetIndex + 1);
        LastActionTime = now;
    }
}

void Slider::SetButtonState(platform::Button* button, bool interactable) {
    if (button) {
        button->SetInteractable(interactable);
    }
}

void Slider::Go(int GoToIndex) {
    LastActionTime = Now();
    if (DisableClickEvents || !IsEnabled || ForceDisableBTNs) {
        return;
    }
    MoveMode = Idle;
    PrevIndex = TargetIndex;
    const int index = std::max(0, std::min(GoToIndex, SlideCount - 1));
    if (index == TargetIndex) {
        return;
    }
    SetButtonState(UIPrevButton.Get(), false);
    SetButtonState(UINextButton.Get(), false);
    SlideFixVector = {};
    DisableClickEvents = true;
    ForceSliderToThisIndex = index;
    CalculatePositions(false);
}

void Slider::SetAvailabilityTo(bool NewStatus, bool TriggerClickDown) {
    IsEnabled = NewStatus;
    if (NewStatus) {
        processing_ = true;
    }
    AnimateUIPrevButtonTo = IsEnabled && !ForceDisableBTNs && TargetIndex > 0 ? 1 : InactiveUIButtonAlpha;
    AnimateUINextButtonTo =
        ForceDisableBTNs || !IsEnabled || TargetIndex == SlideCount - 1 ? InactiveUIButtonAlpha : 1;
    AnimateUIButtonTime = Now();
    LastActionTime = Now();
    if (!NewStatus) {
        MoveMode = Idle;
        CalculatePositions(false);
    }
    if (TriggerClickDown && IsEnabled && MouseMoveAllowed) {
        DisableClickEvents = false;
        ForceClickCalled = true;
        LastPosition = 0;
        platform::Canvas* canvas = GetElement().GetCanvas();
        MousePosition = canvas ? canvas->GetInput().PointerPosition().X : 0;
        MoveMode = FollowingPointer;
        try {
            MouseMoving();
        } catch (const std::exception& e) {
            LogFailure("Slider SetAvailabilityTo exception: ", e);
        }
    }
}

void Slider::ForceDisableButtons() {
    ForceDisableBTNs = true;
    SetButtonState(UIPrevButton.Get(), false);
    SetButtonState(UINextButton.Get(), false);
    AnimateUIPrevButtonTo = InactiveUIButtonAlpha;
    AnimateUINextButtonTo = InactiveUIButtonAlpha;
    AnimateUIButtonTime = Now();
}

void Slider::SetInactiveSlidesVisibilityTo(bool SetTo) {
    for (int i = 0; i < static_cast<int>(Slides.size()); ++i) {
        if (i == TargetIndex) {
            continue;
        }
        if (platform::Element* page = Page(i)) {
            page->SetActive(SetTo);
        }
    }
}

template <typename Callback>
void Slider::Register(std::map<std::string, Callback>& registry, Callback callback, const char* failure) {
    try {
        const std::string& key = GetElement().Name();
        if (registry.count(key) != 0) {
            throw platform::Failure("an item with the same key has already been added. Key: " + key);
        }
        registry.emplace(key, std::move(callback));
    } catch (const std::exception& e) {
        LogFailure(failure, e);
    }
}

void Slider::OnInit(InitCallback Callback) {
    Register(InitEvent, std::move(Callback), "Slider - OnInit event cant assigned: ");
}

void Slider::Before(SlideCallback Callback) {
    Register(BeforeEvent, std::move(Callback), "Slider - Before event cant assigned: ");
}

void Slider::After(SlideCallback Callback) {
    Register(AfterEvent, std::move(Callback), "Slider - After event cant assigned: ");
}

void Slider::Finish(SlideCallback Callback) {
    Register(FinishEvent, std::move(Callback), "Slider - Finish event cant assigned: ");
}

void Slider::FireInit() {
    auto it = InitEvent.find(GetElement().Name());
    if (it == InitEvent.end() || !it->second || !Container || !IsEnabled || !Initialized) {
        return;
    }
    try {
        it->second(Container, GetSlides());
    } catch (const std::exception& e) {
        LogFailure("Slider - InitEventTriggerer failed: ", e);
    }
}

void Slider::FireSlide(std::map<std::string, SlideCallback>& registry, const char* failure) {
    auto it = registry.find(GetElement().Name());
    if (it == registry.end() || !it->second || !Container || !IsEnabled || !Initialized) {
        return;
    }
    // A copy, so that a callback may register or re-initialize without pulling it from under us.
    SlideCallback callback = it->second;
    try {
        callback(TargetIndex, Page(TargetIndex), GetSlides());
    } catch (const std::exception& e) {
        LogFailure(failure, e);
    }
}

void Slider::Colorizer(const std::string& ColorStr) {
    if (auto color = platform::Color::ParseHtml(ColorStr)) {
        Colorizer(*color);
    }
}

void Slider::Colorizer(platform::Color SetColor) {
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
            image->SetColor(SetColor);
        }
    } catch (const std::exception& e) {
        LogFailure("Slider - Colorizer error: ", e);
    }
}

} // namespace guide
