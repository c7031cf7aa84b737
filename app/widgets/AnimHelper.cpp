/*
 * Eases a UI element's opacity, position, scroll position and scale towards targets set by chained
 * calls. Get puts a fresh description in elem_, the setters fill it, and Run passes a shared
 * pointer to a sequence that waits, moves the start times to the present and registers the
 * description in elements_. Update then steps each registered entry until its parts are idle
 * again, which marks it finished. Since elem_ still points at the description after Run, setters
 * called then change the running animation.
 */
#include "app/widgets/AnimHelper.h"

#include "platform/core/FrameLoop.h"
#include "platform/core/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/LayoutRebuilder.h"

#include <algorithm>
#include <cmath>

namespace guide {

namespace {

double Now(platform::Component& component) {
    return component.Sequences().Scheduler().Loop().Time();
}

// The share of duration that has passed: 0.15 s into 0.3 gives 0.5. The result is not clamped,
// which is left to SmoothStep, and a zero or negative duration counts as complete.
float Progress(double now, double start, float duration) {
    if (duration <= 0) {
        return 1;
    }
    return static_cast<float>((now - start) / duration);
}

// Strictly later than start plus duration: a part lands in the frame after its time is up.
bool Over(double now, double start, float duration) {
    return now > start + duration;
}

void SetGroupInput(platform::OpacityGroup& group, bool on) {
    group.SetInteractable(on);
    group.SetBlocksRaycasts(on);
}

} // namespace

// Step passes the value of the moment as a, not the starting value, so each frame covers a share
// of what is left: at t = 0.5 the share is 0.25 * 2 = 0.5, which takes 0.4 to 0.7 on the way to 1.
// A t below 0 holds a, and the negated test sends NaN to b.
float AnimHelper::SmoothStep(float a, float b, float t) {
    if (!(t < 1)) {
        return b; // lands exactly, without rounding on the way
    }
    const float u = std::max(t, 0.f);
    return a + (b - a) * u * u * (3 - 2 * u);
}

float AnimHelper::Lerp(float a, float b, float t) {
    return t < 1 ? a + (b - a) * std::max(t, 0.f) : b;
}

bool AnimHelper::RequireCurrent(const char* operation) const {
    if (elem_) {
        return true;
    }
    platform::Log::Error(std::string("AnimHelper.") + operation + " needs an element: call Get first");
    return false;
}

// Replaces elem_ rather than clearing it, because a sequence or the registry may still hold the
// previous description. A null obj leaves the references empty; such a description can be filled
// and run, but Register does not add it.
AnimHelper& AnimHelper::Get(platform::Element* obj) {
    elem_ = std::make_shared<Element>();
    if (obj) {
        elem_->Object = obj->Weak();
        elem_->Canvas = Component::WeakOf(obj->GetComponent<platform::OpacityGroup>());
    }
    return *this;
}

AnimHelper& AnimHelper::Alpha(float alpha, bool useColorAlpha) {
    // A target outside 0 to 1 is dropped, which leaves -1 free to mean that no fade is pending.
    if (!RequireCurrent("Alpha") || alpha < 0 || alpha > 1) {
        return *this;
    }
    elem_->AlphaTime = Now(*this);
    elem_->UseColorAlpha = useColorAlpha;
    // This resets an earlier choice, so InteractableDuringTheAnimation(true) has to follow Alpha
    // in the chain to last.
    elem_->InteractableDuringTheAnimation = false;
    elem_->Alpha = alpha;
    if (useColorAlpha) {
        platform::Element* object = elem_->Object.Get();
        elem_->Img = Component::WeakOf(object ? object->GetComponent<platform::Image>() : nullptr);
    }
    return *this;
}

AnimHelper& AnimHelper::AlphaSpeed(float speed) {
    if (elem_) {
        elem_->AlphaSpeed = speed;
    }
    return *this;
}

AnimHelper& AnimHelper::ScaleSpeed(float speed) {
    if (elem_) {
        elem_->ScaleSpeed = speed;
    }
    return *this;
}

AnimHelper& AnimHelper::PositionSpeed(float speed) {
    if (elem_) {
        elem_->PosSpeed = speed;
    }
    return *this;
}

AnimHelper& AnimHelper::ScrollSpeed(float speed) {
    if (elem_) {
        elem_->ScrollToPosSpeed = speed;
    }
    return *this;
}

AnimHelper& AnimHelper::Speed(float speed) {
    if (elem_) {
        elem_->AlphaSpeed = elem_->ScaleSpeed = elem_->PosSpeed = elem_->ScrollToPosSpeed = speed;
    }
    return *this;
}

AnimHelper& AnimHelper::OverwriteSpeed(float newVal) {
    globalSpeedOverwrite_ = newVal;
    return *this;
}

AnimHelper& AnimHelper::GoTo(float x, float y, float z, bool useLocalPos) {
    if (!elem_) {
        return *this;
    }
    platform::Element* object = elem_->Object.Get();
    platform::Vec2 current;
    if (object) {
        current = useLocalPos ? object->LocalPosition() : object->WorldPosition();
    }
    const auto keep = [](float value, float now) { return std::isinf(value) && value > 0 ? now : value; };
    elem_->StartPos = {current.X, current.Y, 0};
    elem_->UseLocalPos = useLocalPos;
    // Positive infinity resolves to the position at the time of this call, not after the delay. Z
    // plays no part in the movement; Step only compares it when it tests EndPos against Vec3{},
    // the sign that no move is pending.
    elem_->EndPos = {keep(x, current.X), keep(y, current.Y), keep(z, 0)};
    elem_->PosTime = Now(*this);
    return *this;
}

AnimHelper& AnimHelper::LocalGoTo(float x, float y, float z) {
    return GoTo(x, y, z, true);
}

AnimHelper& AnimHelper::Scale(float x, float y) {
    if (!RequireCurrent("Scale") || x < 0 || y < 0) {
        return *this;
    }
    elem_->ScaleTime = Now(*this);
    elem_->Scale = {x, y};
    return *this;
}

AnimHelper& AnimHelper::Scale(platform::Vec2 scale) {
    return Scale(scale.X, scale.Y);
}

AnimHelper& AnimHelper::ScrollTo(platform::Vec2 targetPosition, bool transformValuesAllowed) {
    if (!RequireCurrent("ScrollTo")) {
        return *this;
    }
    if (!elem_->SRect) {
        platform::Element* object = elem_->Object.Get();
        elem_->SRect = Component::WeakOf(object ? object->GetComponent<platform::ScrollRect>() : nullptr);
    }
    // With the transform, a target of (0.25, 0) is stored as (0.75, 1).
    elem_->ScrollToPos =
        transformValuesAllowed ? platform::Vec2{1 - targetPosition.X, 1 - targetPosition.Y} : targetPosition;
    elem_->ScrollTime = Now(*this);
    return *this;
}

AnimHelper& AnimHelper::InteractableDuringTheAnimation(bool value) {
    if (!RequireCurrent("InteractableDuringTheAnimation")) {
        return *this;
    }
    elem_->InteractableDuringTheAnimation = value;
    if (value) {
        if (platform::OpacityGroup* group = elem_->Canvas.Get()) {
            SetGroupInput(*group, true);
        }
    }
    return *this;
}

AnimHelper& AnimHelper::After(Callback callback) {
    if (elem_) {
        elem_->Callback = std::move(callback);
    }
    return *this;
}

AnimHelper& AnimHelper::Run(double delaySeconds) {
    if (!elem_) {
        return *this;
    }
    // The override is copied into the description here, so a later OverwriteSpeed affects only
    // later runs; a negative value leaves the four durations alone.
    if (globalSpeedOverwrite_ >= 0) {
        elem_->AlphaSpeed = elem_->ScaleSpeed = elem_->PosSpeed = elem_->ScrollToPosSpeed =
            globalSpeedOverwrite_;
    }
    StartSequence(StartAfter(elem_, delaySeconds));
    return *this;
}

// Takes the pointer by value, so the coroutine owns the description across the wait even when Get
// has moved elem_ on. A delay of 0 or less still waits for the end of the frame.
platform::Sequence AnimHelper::StartAfter(std::shared_ptr<Element> element, double delaySeconds) {
    // Registering only after a wait keeps the registry unchanged while the per-frame pass runs.
    if (delaySeconds > 0) {
        co_await platform::WaitSeconds(delaySeconds);
    } else {
        co_await platform::EndOfFrame();
    }
    const double now = Now(*this);
    // The setters stamped these times while the chain was being called. With Alpha called at 10 s
    // and a delay of 2, a start left at 10 would make a 0.3 s fade jump to its target on the first
    // step, so it moves to about 12. A zero start belongs to a part without a stamp and stays
    // zero.
    for (double* start :
         {&element->AlphaTime, &element->PosTime, &element->ScrollTime, &element->ScaleTime}) {
        if (*start > 0) {
            *start = now;
        }
    }
    element->Finished = false;
    Register(element);
}

// Removing the element's old entry before adding the new one keeps one entry per element, newest
// last. A finished entry stays until a later registration replaces it or sweeps it out, so Find
// can return an animation that has ended.
void AnimHelper::Register(const std::shared_ptr<Element>& element) {
    const platform::Element* object = element->Object.Get();
    std::erase_if(elements_, [object](const std::shared_ptr<Element>& e) {
        // Entries of destroyed elements go as well; nothing can animate them any more.
        return e->Object.Get() == nullptr || e->Object.Get() == object;
    });
    if (object) {
        elements_.push_back(element);
    }
}

const AnimHelper::Element* AnimHelper::Find(const platform::Element* object) const {
    for (const auto& e : elements_) {
        if (object && e->Object.Get() == object) {
            return e.get();
        }
    }
    return nullptr;
}

void AnimHelper::Update() {
    const double now = Now(*this);
    // Walk by index over a snapshot of the entries: a callback may start or replace animations,
    // which register only later, but it may destroy elements at any time.
    const std::vector<std::shared_ptr<Element>> snapshot = elements_;
    for (const auto& element : snapshot) {
        // Expired is asked for each entry in turn because a callback run earlier in this loop may
        // have destroyed this element, and Step uses the object without a null check.
        if (element->Finished || element->Object.Expired()) {
            continue;
        }
        Step(*element, now);
    }
}

void AnimHelper::Step(Element& e, double now) {
    platform::Element* object = e.Object.Get();
    bool alphaOk = true;
    bool posOk = true;
    bool scrollOk = true;
    bool scaleOk = true;

    if (e.Alpha != -1) {
        alphaOk = false;
        const float u = Progress(now, e.AlphaTime, e.AlphaSpeed);
        const bool over = Over(now, e.AlphaTime, e.AlphaSpeed);
        if (e.UseColorAlpha) {
            if (platform::Image* img = e.Img.Get()) {
                platform::Color currentColor = img->GetColor();
                currentColor.A = SmoothStep(currentColor.A, e.Alpha, u);
                img->SetColor(currentColor);
            }
            if (over || !e.Img) {
                e.Alpha = -1;
                alphaOk = true;
            }
        } else {
            platform::OpacityGroup* group = e.Canvas.Get();
            if (group) {
                group->SetAlpha(SmoothStep(group->Alpha(), e.Alpha, u));
            }
            if (over || !group) {
                // Only the exact targets 1 and 0 switch input; a fade to 0.5 leaves it as it was.
                // The target is compared, not the group's value, so rounding plays no part.
                if (group && !e.InteractableDuringTheAnimation) {
                    if (e.Alpha == 1) {
                        SetGroupInput(*group, true);
                    } else if (e.Alpha == 0) {
                        SetGroupInput(*group, false);
                    }
                }
                e.Alpha = -1;
                alphaOk = true;
            }
        }
    }

    if (!(e.EndPos == Vec3{})) {
        posOk = false;
        const float u = Progress(now, e.PosTime, e.PosSpeed);
        platform::Vec2 current = e.UseLocalPos ? object->LocalPosition() : object->WorldPosition();
        current.X = SmoothStep(current.X, e.EndPos.X, u);
        current.Y = SmoothStep(current.Y, e.EndPos.Y, u);
        if (e.UseLocalPos) {
            object->SetLocalPosition(current);
        } else {
            object->SetWorldPosition(current);
        }
        if (Over(now, e.PosTime, e.PosSpeed)) {
            e.EndPos = {};
            posOk = true;
            if (e.UseLocalPos && e.Callback) {
                e.Callback(object);
                // object is a raw pointer that the scale part below still uses, so the step ends
                // here if the callback destroyed the element.
                if (e.Object.Expired()) {
                    return;
                }
            }
        }
    }

    if (e.ScrollToPos != ScrollToInvalidValue) {
        scrollOk = false;
        platform::ScrollRect* scroll = e.SRect.Get();
        if (scroll) {
            platform::LayoutRebuilder::ForceRebuildLayoutImmediate(scroll->GetElement());
            const float u = Progress(now, e.ScrollTime, e.ScrollToPosSpeed);
            const platform::Vec2 current = scroll->NormalizedPosition();
            scroll->SetNormalizedPosition(
                {SmoothStep(current.X, e.ScrollToPos.X, u), SmoothStep(current.Y, e.ScrollToPos.Y, u)});
        }
        // A missing scroll rect ends the part at once, so it cannot keep the animation from
        // finishing.
        if (Over(now, e.ScrollTime, e.ScrollToPosSpeed) || !scroll) {
            e.ScrollToPos = ScrollToInvalidValue;
            scrollOk = true;
        }
    }

    // Only X is tested. A description without a Scale call holds {1, 1} with a zero start, so this
    // part runs for it too and brings the element to scale 1.
    if (e.Scale.X != NoScale.X) {
        scaleOk = false;
        const float u = Progress(now, e.ScaleTime, e.ScaleSpeed);
        const platform::Vec2 current = object->Scale();
        object->SetScale({SmoothStep(current.X, e.Scale.X, u), SmoothStep(current.Y, e.Scale.Y, u)});
        if (Over(now, e.ScaleTime, e.ScaleSpeed)) {
            e.Scale = NoScale;
            scaleOk = true;
        }
    }

    if (alphaOk && posOk && scrollOk && scaleOk) {
        // Finished is set before the callback, and nothing here touches object afterwards, so the
        // callback may destroy the element.
        e.Finished = true;
        if (e.Callback) {
            e.Callback(object);
        }
    }
}

} // namespace guide
