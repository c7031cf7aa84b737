/*
 * Draws the part of a picture chosen by a UV rectangle, stretched over the element's rectangle and
 * tinted. The setters mark the visual dirty only on a real change, and Paint adds at most one draw
 * command.
 */
#include "platform/ui/RawImage.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

#include <algorithm>

namespace platform {

void RawImage::SetPicture(PicturePtr picture) {
    if (picture_ != picture) {
        picture_ = std::move(picture);
        GetElement().MarkVisualDirty();
    }
}

void RawImage::SetUvRect(Rect uv) {
    if (uvRect_ != uv) {
        uvRect_ = uv;
        GetElement().MarkVisualDirty();
    }
}

void RawImage::Paint(PaintContext& context, const Rect& rect) const {
    Color color = PaintColor(context.Opacity);
    if (color.A <= 0) {
        return;
    }
    // With no picture set the rectangle is filled with the plain colour; a picture that is set but
    // empty draws nothing.
    if (!picture_) {
        context.List.AddRect(context.ToPixels(rect), color);
        return;
    }
    if (picture_->Empty()) {
        return;
    }
    float pw = float(picture_->Width());
    float ph = float(picture_->Height());
    // UV space has y up from the picture's bottom row; picture pixels count rows from the top.
    float u0 = std::clamp(uvRect_.X, 0.0f, 1.0f);
    float u1 = std::clamp(uvRect_.XMax(), 0.0f, 1.0f);
    float v0 = std::clamp(uvRect_.Y, 0.0f, 1.0f);
    float v1 = std::clamp(uvRect_.YMax(), 0.0f, 1.0f);
    if (u1 <= u0 || v1 <= v0) {
        return;
    }
    DrawPictureCommand command;
    command.Picture = picture_;
    command.Tint = color;
    command.Dest = context.ToPixels(rect);
    // Flips v: uvRect_ (0, 0.5, 1, 0.5) on a 100 x 80 picture gives v0 = 0.5, v1 = 1 and the
    // source (0, 0, 100, 40), its top half.
    command.Source = {u0 * pw, (1 - v1) * ph, (u1 - u0) * pw, (v1 - v0) * ph};
    context.List.AddPicture(std::move(command));
}

void RawImage::DeclareProperties(PropertyList<RawImage>& list) {
    list.Inherit<Graphic>();
    list.Property("picture", &RawImage::GetPicture, &RawImage::SetPicture);
    list.Property("uvRect", &RawImage::UvRect, &RawImage::SetUvRect);
}

} // namespace platform
