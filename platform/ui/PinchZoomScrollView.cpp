/*
 * Zooms the scroll content by its scale about a fixed point and counter-scales the listed
 * elements. Pinches and code both go through SetZoom, which limits the value, shifts the content
 * back under the point and then corrects the kept elements. pinching_ holds drags back while a
 * pinch runs, and rebaseDrag_ makes the next drag event start from the pointer's present place.
 * Update compares appliedZoom_ with the content's scale to catch a zoom changed by other means.
 */
#include "platform/ui/PinchZoomScrollView.h"

#include "platform/ui/Canvas.h"
#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

#include <algorithm>
#include <cmath>

namespace platform {

float PinchZoomScrollView::Zoom() const {
    Element* content = Content();
    return content ? content->Scale().X : 1;
}

void PinchZoomScrollView::SetZoom(float zoom, Vec2 aroundWorld) {
    Element* content = Content();
    if (!content) {
        return;
    }
    // std::clamp needs its low limit not above its high one. With MinZoom 2 and MaxZoom 1 the
    // upper limit becomes 2, and so does the zoom.
    zoom = std::clamp(zoom, MinZoom, std::max(MinZoom, MaxZoom));
    if (zoom != content->Scale().X || zoom != content->Scale().Y) {
        // The anchor must be read before the scale changes. With the content's origin at x 0 and
        // the point at 100, going from zoom 1 to 2 moves the anchor to 200, so the content shifts
        // by -100.
        Vec2 anchorLocal = content->WorldToLocal(aroundWorld);
        content->SetScale({zoom, zoom});
        // Shift the content so that the point under aroundWorld stays there.
        Vec2 moved = content->LocalToWorld(anchorLocal);
        content->SetWorldPosition(content->WorldPosition() + (aroundWorld - moved));
        if (Movement == ScrollMovement::Clamped) {
            Vec2 offset = CalculateOffset({});
            SetContentAnchoredPosition(content->AnchoredPosition() + offset);
        }
    }
    ApplyKeepNormalSize();
}

void PinchZoomScrollView::ZoomBy(float factor, Vec2 aroundWorld) {
    // Turns away zero, negative, infinite and NaN factors, which would spoil the scale.
    if (factor > 0 && std::isfinite(factor)) {
        SetZoom(Zoom() * factor, aroundWorld);
    }
}

void PinchZoomScrollView::KeepNormalSize(const std::vector<Element*>& elements) {
    keep_.clear();
    for (Element* e : elements) {
        if (e) {
            keep_.push_back(e->Weak());
        }
    }
    // Without content the call below returns early; -1 then differs from Zoom(), so Update tries
    // again until content exists.
    appliedZoom_ = -1;
    ApplyKeepNormalSize();
}

void PinchZoomScrollView::AddKeepNormalSize(Element* element) {
    if (element) {
        keep_.push_back(element->Weak());
        appliedZoom_ = -1;
        ApplyKeepNormalSize();
    }
}

void PinchZoomScrollView::ClearKeepNormalSize() {
    // The elements keep the scale they were last given.
    keep_.clear();
}

void PinchZoomScrollView::ApplyKeepNormalSize() {
    Element* content = Content();
    if (!content) {
        return;
    }
    // Must come before the loop, which uses Get() without a null test.
    std::erase_if(keep_, [](const WeakRef<Element>& e) { return e.Expired(); });
    // Normal size is the size the element would have with the content unzoomed.
    Vec2 normal = content->Parent() ? content->Parent()->WorldScale() : Vec2(1, 1);
    for (auto& weak : keep_) {
        Element* e = weak.Get();
        Element* parent = e->Parent();
        if (!parent) {
            continue;
        }
        Vec2 parentScale = parent->WorldScale();
        // Avoids dividing by zero; the element keeps its old scale until a later pass.
        if (parentScale.X == 0 || parentScale.Y == 0) {
            continue;
        }
        // The parent's world scale includes the zoom. At zoom 4 under an unscaled view a direct
        // child gets 1/4, and one inside a parent scaled by 2 gets 1/8.
        e->SetScale({normal.X / parentScale.X, normal.Y / parentScale.Y});
    }
    appliedZoom_ = Zoom();
}

void PinchZoomScrollView::OnPinch(const PinchEvent& event) {
    if (!ActiveAndEnabled()) {
        return;
    }
    // An event that both begins and ends is a complete step, so it zooms without suspending the
    // drag.
    if (event.Began && !event.Ended) {
        pinching_ = true;
        CancelDrag();
    }
    ZoomBy(event.ScaleFactor, event.Center);
    if (event.Ended) {
        pinching_ = false;
        rebaseDrag_ = true;
    }
}

void PinchZoomScrollView::OnBeginDrag(const PointerEvent& event) {
    if (pinching_) {
        // The drag is remembered, not lost: OnDrag starts it after the pinch.
        rebaseDrag_ = true;
        return;
    }
    ScrollRect::OnBeginDrag(event);
}

void PinchZoomScrollView::OnDrag(const PointerEvent& event) {
    if (pinching_) {
        return;
    }
    if (rebaseDrag_) {
        rebaseDrag_ = false;
        // A drag cancelled by the pinch begins anew at this event; one that is still running is
        // only rebased, so that the content does not jump.
        if (!Dragging()) {
            ScrollRect::OnBeginDrag(event);
            return;
        }
        RebaseDrag(event);
    }
    ScrollRect::OnDrag(event);
}

void PinchZoomScrollView::Update() {
    ScrollRect::Update();
    if (appliedZoom_ != Zoom()) {
        ApplyKeepNormalSize();
    }
}

void PinchZoomScrollView::DeclareProperties(PropertyList<PinchZoomScrollView>& list) {
    list.Inherit<ScrollRect>();
    list.Property("minZoom", &PinchZoomScrollView::MinZoom);
    list.Property("maxZoom", &PinchZoomScrollView::MaxZoom);
    list.WriteOnly<std::vector<Element*>>("keepNormalSize",
                                          [](PinchZoomScrollView& view, const std::vector<Element*>& keep) {
                                              for (Element* element : keep) {
                                                  // Adds to the list, so elements registered earlier
                                                  // stay in it.
                                                  view.AddKeepNormalSize(element);
                                              }
                                          });
    list.Check([](const PropertyValues& values) -> std::string {
        const float* min = values.Get<float>("minZoom");
        const float* max = values.Get<float>("maxZoom");
        // A limit that was not given is not compared: minZoom 5 alone passes, and SetZoom then
        // holds the zoom at 5 despite the default MaxZoom of 4.
        if ((min && *min <= 0) || (max && *max <= 0) || (min && max && *min > *max)) {
            return "PinchZoomScrollView zoom limits must be above 0 with minZoom <= maxZoom";
        }
        return "";
    });
}

} // namespace platform
