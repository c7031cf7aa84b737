#pragma once

#include "platform/gfx/Picture.h"
#include "platform/ui/Graphic.h"

namespace platform {

// A picture drawn through a UV rectangle: (0, 0) is the picture's bottom-left corner and (1, 1)
// its top-right corner, so UvRect (0, 0, 1, 1) shows the whole picture. Suits camera frames and
// other pictures changed in place (they call Picture::MarkChanged; call MarkVisualDirty too).
class RawImage : public Graphic {
public:
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<RawImage>& list);

    const PicturePtr& GetPicture() const { return picture_; }
    void SetPicture(PicturePtr picture);
    const Rect& UvRect() const { return uvRect_; }
    void SetUvRect(Rect uv);

    void Paint(PaintContext& context, const Rect& rect) const override;

private:
    PicturePtr picture_;
    Rect uvRect_{0, 0, 1, 1};
};

} // namespace platform
