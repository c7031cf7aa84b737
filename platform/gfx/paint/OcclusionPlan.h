#pragma once

// Internal to platform/gfx: which parts of a draw list's commands end up hidden under later
// opaque rectangles, so painting them can be skipped.

#include "platform/gfx/DrawList.h"
#include "platform/gfx/paint/IntRect.h"

#include <span>
#include <vector>

namespace platform::paint {

class OcclusionPlan {
public:
    // Plans a list drawn inside clip: each command's bounds (the pixels it may touch, clipped)
    // and the opaque rectangles that cover what earlier commands paint.
    void Plan(const DrawList& list, const IntRect& clip);
    // Forgets the plan: nothing is hidden any more.
    void Clear();

    // The planned bounds of the command at index; empty when it shows nothing.
    const IntRect& Bounds(size_t index) const { return bounds_[index]; }
    // The parts of the command's bounds that no later opaque rectangle covers. Valid until the
    // next call.
    std::span<const IntRect> VisibleParts(size_t index);
    // The parts of area that no opaque rectangle of the list covers (what a clear before the
    // list still has to paint). Valid until the next call.
    std::span<const IntRect> Uncovered(const IntRect& area);

private:
    // An opaque rectangle of the command at Index.
    struct Occluder {
        size_t Index = 0;
        IntRect Rect;
    };

    void AddOccluders(size_t index, const DrawRectCommand& command, const IntRect& clip);
    void KeepLargestOccluders();
    std::span<const IntRect> PartsOutside(std::vector<Occluder>::const_iterator first, const IntRect& area);

    std::vector<IntRect> bounds_; // per command
    std::vector<Occluder> occluders_;
    std::vector<IntRect> parts_, partsScratch_;
};

} // namespace platform::paint
