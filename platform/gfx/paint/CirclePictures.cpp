/*
 * Draws white anti-aliased circle masks on demand and keeps them by radius for reuse.
 */
#include "platform/gfx/paint/CirclePictures.h"

#include "platform/gfx/paint/Argb.h"

#include <algorithm>
#include <cmath>

namespace platform::paint {

namespace {

// An animated radius would otherwise leave one picture per step.
constexpr size_t MaxCircles = 64;

} // namespace

const PicturePtr& CirclePictures::Get(int radius) {
    if (auto it = circles_.find(radius); it != circles_.end()) {
        return it->second;
    }
    // Empties the whole map, which also ends references returned earlier; a copied PicturePtr
    // keeps its picture.
    if (circles_.size() >= MaxCircles) {
        circles_.clear();
    }
    const int d = radius * 2;
    auto circle = std::make_shared<Picture>(d, d);
    for (int y = 0; y < d; ++y) {
        for (int x = 0; x < d; ++x) {
            float dx = x + 0.5f - radius, dy = y + 0.5f - radius;
            // Coverage falls from 1 to 0 across one pixel around the edge. For radius 4, pixel (0,
            // 3) has its centre 3.54 away, giving 0.96 and alpha 246.
            float coverage = std::clamp(radius - std::sqrt(dx * dx + dy * dy) + 0.5f, 0.0f, 1.0f);
            circle->Set(x, y, {255, 255, 255, ToByte(coverage)});
        }
    }
    return circles_[radius] = std::move(circle);
}

} // namespace platform::paint
