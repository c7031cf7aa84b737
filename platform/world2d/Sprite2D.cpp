/*
 * Flips a sprite by swapping its picture for a mirrored copy, and works out its rectangle in world
 * units. Each flip keeps the displaced picture as the cached other side, so flipping back and
 * forth copies no pixels while the same picture stays in place.
 */
#include "platform/world2d/Sprite2D.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"
#include "platform/world2d/World2D.h"

#include <algorithm>
#include <cstring>

namespace platform {

void Sprite2D::DeclareProperties(PropertyList<Sprite2D>& list) {
    list.Inherit<Image>();
    list.Property("flipX", &Sprite2D::FlipX, &Sprite2D::SetFlipX);
}

void Sprite2D::SetFlipX(bool flip) {
    if (flip == flipX_) {
        return;
    }
    flipX_ = flip;
    PicturePtr current = GetPicture();
    if (!current) {
        return;
    }
    // otherOf_ is the picture that other_ mirrors; if another one is shown now, the cached side is
    // stale.
    if (!other_ || otherOf_ != current.get()) {
        other_ = MirroredPicture(*current);
    }
    PicturePtr next = std::move(other_);
    other_ = std::move(current);
    otherOf_ = next.get();
    SetPicture(std::move(next));
}

Rect Sprite2D::Bounds() const {
    const Element& own = GetElement();
    Rect screen = own.WorldRect();
    const World2D* world = own.GetComponentInParent<World2D>();
    if (!world) {
        return screen;
    }
    // The mapping may turn an axis over, so either corner can hold the smaller coordinate.
    Vec2 a = world->ScreenToWorld(screen.Min());
    Vec2 b = world->ScreenToWorld(screen.Max());
    return Rect::FromMinMax({std::min(a.X, b.X), std::min(a.Y, b.Y)},
                            {std::max(a.X, b.X), std::max(a.Y, b.Y)});
}

PicturePtr MirroredPicture(const Picture& picture) {
    auto mirrored = std::make_shared<Picture>(picture.Width(), picture.Height());
    for (int y = 0; y < picture.Height(); ++y) {
        const uint8_t* from = picture.RowData(y);
        uint8_t* to = mirrored->RowData(y);
        for (int x = 0; x < picture.Width(); ++x) {
            // Four bytes a pixel: in a row 3 wide, pixel 0 goes to byte 8.
            std::memcpy(to + 4 * (picture.Width() - 1 - x), from + 4 * x, 4);
        }
    }
    return mirrored;
}

} // namespace platform
