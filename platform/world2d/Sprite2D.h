#pragma once

#include "platform/gfx/Picture.h"
#include "platform/ui/Image.h"

namespace platform {

// A picture in a 2D world: an image whose element lies below the world's root, so its rectangle
// is in world units and the UI draws it through the camera. FlipX mirrors the picture (a body
// turning round); Bounds is its rectangle in world units.
class Sprite2D : public Image {
public:
    static void DeclareProperties(PropertyList<Sprite2D>& list);

    bool FlipX() const { return flipX_; }
    void SetFlipX(bool flip);

    // The element's rectangle in the world's units (the world being the nearest World2D above).
    Rect Bounds() const;

private:
    bool flipX_ = false;
    PicturePtr other_; // the other side of the current picture, made on the first flip
    const Picture* otherOf_ = nullptr;
};

// A left-right mirror image of a picture.
PicturePtr MirroredPicture(const Picture& picture);

} // namespace platform
