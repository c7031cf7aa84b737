/*
 * Finds which pixels of each drawing command remain visible under the opaque rectangles drawn
 * after it, so that hidden ones need not be painted. Plan walks the list once and stores each
 * command's clipped bounds, plus a limited set of occluders ordered by command index. VisibleParts
 * then subtracts the later occluders from a command's bounds, while Uncovered subtracts all of
 * them from an area. Both answers are views of the same buffer, so each is valid only until the
 * next query, Plan or destruction.
 */
#include "platform/gfx/paint/OcclusionPlan.h"

#include "platform/gfx/TextLayout.h"
#include "platform/gfx/paint/Argb.h"
#include "platform/gfx/paint/RoundedRect.h"
#include "platform/gfx/paint/TextPlacement.h"

#include <algorithm>
#include <cstdint>

namespace platform::paint {

namespace {

// Opaque rectangles smaller than this (in pixels) hide too little to be worth testing against;
// of the rest, the largest ones are kept. Pieces of a partly hidden command are not split further
// than MaxVisibleParts: painting a few hidden pixels twice is cheaper than tracking them.
constexpr int MinOccluderArea = 32 * 32;
constexpr size_t MaxOccluders = 64;
constexpr size_t MaxVisibleParts = 64;

// Widened before multiplying, since the product of two large sides may not fit an int.
int64_t Area(const IntRect& r) {
    return int64_t(r.Width) * r.Height;
}

// The pixels a drawing command may touch (before clipping); empty when it shows nothing.
IntRect BoundsOf(const DrawCommand& command) {
    if (const auto* rect = std::get_if<DrawRectCommand>(&command)) {
        // Tests the alpha as the byte it becomes: 0.001 rounds to 0 and shows nothing.
        return ToByte(rect->Fill.A) > 0 ? Snap(rect->Rect) : IntRect{};
    }
    if (const auto* picture = std::get_if<DrawPictureCommand>(&command)) {
        if (!picture->Picture || picture->Picture->Empty() || picture->Dest.Empty() ||
            ToByte(picture->Tint.A) == 0) {
            return {};
        }
        return SnapOutward(picture->Dest);
    }
    const auto* text = std::get_if<DrawTextCommand>(&command);
    if (!text || !text->Layout || text->Opacity <= 0) {
        return {};
    }
    // May rasterise the text on first use, so planning belongs on the main thread as well.
    const TextRaster& raster = text->Layout->Raster();
    const TextPlacement at = TextPlacement::Of(*text, raster);
    auto area = [](const PicturePtr& picture, int x, int y) {
        return picture ? IntRect{x, y, picture->Width(), picture->Height()} : IntRect{};
    };
    IntRect bounds = Union(area(raster.Mask, at.X, at.Y), area(raster.Coloured, at.X, at.Y));
    // The shadow is offset from the glyphs and can reach beyond them, so its area is added to the
    // bounds.
    if (ToByte(ShadowColour(*text).A) > 0) {
        bounds = Union(bounds, area(raster.ShadowMask, at.X + at.ShadowDx, at.Y + at.ShadowDy));
    }
    return bounds;
}

} // namespace

void OcclusionPlan::Plan(const DrawList& list, const IntRect& clip) {
    const auto& commands = list.Commands();
    // Clip commands keep these empty bounds, so indices match the list and asking for their
    // visible parts gives none.
    bounds_.assign(commands.size(), IntRect{});
    occluders_.clear();
    std::vector<IntRect> clips{clip};
    for (size_t i = 0; i < commands.size(); ++i) {
        const DrawCommand& command = commands[i];
        if (const auto* push = std::get_if<PushClipCommand>(&command)) {
            clips.push_back(Intersect(clips.back(), Snap(push->Rect)));
        } else if (std::holds_alternative<PopClipCommand>(command)) {
            // The outermost clip is never popped, so clips.back() stays valid even with surplus
            // pops.
            if (clips.size() > 1) {
                clips.pop_back();
            }
        } else {
            bounds_[i] = Intersect(BoundsOf(command), clips.back());
            if (const auto* rect = std::get_if<DrawRectCommand>(&command); rect && !bounds_[i].Empty()) {
                AddOccluders(i, *rect, clips.back());
            }
        }
    }
    KeepLargestOccluders();
}

void OcclusionPlan::Clear() {
    bounds_.clear();
    occluders_.clear();
}

// Only rectangles with a fill alpha of 255 count, as anything below lets earlier commands show
// through. Their solid parts are cut to the clip first, because nothing is painted outside it: a
// 100 × 20 part clipped to 50 × 20 has 1000 pixels, below the minimum of 1024, and is dropped.
void OcclusionPlan::AddOccluders(size_t index, const DrawRectCommand& command, const IntRect& clip) {
    if (ToByte(command.Fill.A) < 255) {
        return;
    }
    for (const IntRect& part : RoundedRect::Of(command).Solid()) {
        IntRect hidden = Intersect(part, clip);
        if (Area(hidden) >= MinOccluderArea) {
            occluders_.push_back({index, hidden});
        }
    }
}

// Dropping an occluder is harmless to the picture: pixels it would have hidden are merely painted
// and then covered.
void OcclusionPlan::KeepLargestOccluders() {
    if (occluders_.size() <= MaxOccluders) {
        return;
    }
    std::nth_element(occluders_.begin(), occluders_.begin() + MaxOccluders, occluders_.end(),
                     [](const Occluder& a, const Occluder& b) { return Area(a.Rect) > Area(b.Rect); });
    occluders_.resize(MaxOccluders);
    // nth_element leaves the kept ones in no useful order, and the binary search in VisibleParts
    // needs them by index.
    std::sort(occluders_.begin(), occluders_.end(),
              [](const Occluder& a, const Occluder& b) { return a.Index < b.Index; });
}

std::span<const IntRect> OcclusionPlan::VisibleParts(size_t index) {
    // Starts after the command's own entries, or an opaque rectangle would hide itself: for index
    // 5 the first one used has index 6 or more.
    auto first = std::upper_bound(occluders_.cbegin(), occluders_.cend(), index,
                                  [](size_t i, const Occluder& o) { return i < o.Index; });
    return PartsOutside(first, bounds_[index]);
}

std::span<const IntRect> OcclusionPlan::Uncovered(const IntRect& area) {
    return PartsOutside(occluders_.cbegin(), area);
}

// Cuts each remaining part by one occluder after another. Stopping early leaves too much visible,
// never too little. The limit is tested before each occluder, so the last cut can still end with
// more than MaxVisibleParts.
std::span<const IntRect> OcclusionPlan::PartsOutside(std::vector<Occluder>::const_iterator first,
                                                     const IntRect& area) {
    parts_.clear();
    if (area.Empty()) {
        return parts_;
    }
    parts_.push_back(area);
    for (auto it = first; it != occluders_.cend() && !parts_.empty() && parts_.size() <= MaxVisibleParts;
         ++it) {
        // Each part lies inside area, so an occluder that misses area cannot cut any of them.
        if (!Overlap(it->Rect, area)) {
            continue;
        }
        partsScratch_.clear();
        for (const IntRect& part : parts_) {
            Subtract(part, it->Rect, partsScratch_);
        }
        // Swapping lets both vectors keep their storage for the next round.
        parts_.swap(partsScratch_);
    }
    return parts_;
}

} // namespace platform::paint
