#pragma once

#include "platform/ui/ScrollRect.h"

#include <vector>

namespace platform {

// A scroll view whose content can also be zoomed: by a pinch (two pointers, or control + wheel on
// the desktop) centred over it, or by code. The zoom is the content's scale, about the pinch
// centre, within [MinZoom, MaxZoom]. Chosen children of the content (map markers) keep their
// normal on-screen size while the content zooms: their scale is kept at 1 / zoom, so they stay
// on their spot but do not grow.
class PinchZoomScrollView : public ScrollRect, public PinchHandler {
public:
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<PinchZoomScrollView>& list);

    float MinZoom = 1;
    float MaxZoom = 4;

    float Zoom() const;
    // Zooms so the content point under aroundWorld (canvas units) stays where it is.
    void SetZoom(float zoom, Vec2 aroundWorld);
    void ZoomBy(float factor, Vec2 aroundWorld);

    // Replaces the list of elements that keep their normal size.
    void KeepNormalSize(const std::vector<Element*>& elements);
    void AddKeepNormalSize(Element* element);
    void ClearKeepNormalSize();
    size_t KeepNormalSizeCount() const { return keep_.size(); }

    void OnPinch(const PinchEvent& event) override;
    void OnBeginDrag(const PointerEvent& event) override;
    void OnDrag(const PointerEvent& event) override;

protected:
    void Update() override;

private:
    void ApplyKeepNormalSize();

    std::vector<WeakRef<Element>> keep_;
    bool pinching_ = false;
    bool rebaseDrag_ = false;
    float appliedZoom_ = -1;
};

} // namespace platform
