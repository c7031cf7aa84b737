/*
 * Draws a tinted picture or plain rectangle and reports the picture's native size as the preferred
 * size for layout. The setters store a value and go through Changed, which marks the visuals dirty
 * and, where the native size may differ, the layout too. Paint reads that state without altering
 * it and appends at most one command to the draw list. DeclareProperties routes template values
 * through the same setters, so they get the same clamping and dirty marking.
 */
#include "platform/ui/Image.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

#include <algorithm>

namespace platform {

namespace {
// Filled and radial shapes need a picture; a plain rectangle uses this one-pixel white one.
const PicturePtr& WhitePixel() {
    // Built on first use and then shared, so repeated paints without a picture reuse one object
    // instead of allocating.
    static const PicturePtr white = [] {
        auto picture = std::make_shared<Picture>(1, 1);
        picture->Fill({255, 255, 255, 255});
        return PicturePtr(picture);
    }();
    return white;
}
} // namespace

// Repainting is needed after any change, but a layout pass only when the preferred size may have
// moved; callers pass false for purely visual changes to avoid that cost.
void Image::Changed(bool sizeChanged) {
    GetElement().MarkVisualDirty();
    if (sizeChanged) {
        GetElement().MarkLayoutDirty();
    }
}

void Image::SetPicture(PicturePtr picture) {
    if (picture_ != picture) {
        // Compared before picture_ is overwritten, because NativeSize reads the old picture.
        // Swapping one 64×64 picture for another therefore repaints without a new layout.
        bool sizeChanged =
            NativeSize() !=
            (picture ? Vec2(float(picture->Width()), float(picture->Height())) / pixelsPerUnit_ : Vec2());
        picture_ = std::move(picture);
        Changed(sizeChanged);
    }
}

void Image::SetType(ImageType type) {
    if (type_ != type) {
        type_ = type;
        Changed(false);
    }
}

void Image::SetFillMethod(FillMethod method) {
    if (fillMethod_ != method) {
        fillMethod_ = method;
        Changed(false);
    }
}

void Image::SetFillAmount(float amount) {
    // Clamping comes before the comparison, so setting 1.5 on a full image counts as no change.
    amount = std::clamp(amount, 0.0f, 1.0f);
    if (fillAmount_ != amount) {
        fillAmount_ = amount;
        Changed(false);
    }
}

void Image::SetFillOrigin(FillOrigin origin) {
    if (fillOrigin_ != origin) {
        fillOrigin_ = origin;
        Changed(false);
    }
}

void Image::SetPreserveAspect(bool preserve) {
    if (preserveAspect_ != preserve) {
        preserveAspect_ = preserve;
        Changed(false);
    }
}

void Image::SetBorder(SliceBorder border) {
    border_ = border;
    Changed(false);
}

void Image::SetPixelsPerUnit(float ppu) {
    // Zero, negative and NaN values are ignored, which keeps the divisions by pixelsPerUnit_ in
    // NativeSize and Paint valid.
    if (ppu > 0 && ppu != pixelsPerUnit_) {
        pixelsPerUnit_ = ppu;
        Changed(true);
    }
}

void Image::SetCornerRadius(float radius) {
    if (cornerRadius_ != radius) {
        cornerRadius_ = std::max(0.0f, radius);
        Changed(false);
    }
}

Vec2 Image::NativeSize() const {
    if (!picture_) {
        return {};
    }
    // A 200×100 picture at 2 pixels per unit is 100×50 layout units.
    return Vec2(float(picture_->Width()), float(picture_->Height())) / pixelsPerUnit_;
}

void Image::SetNativeSize() {
    if (picture_) {
        GetElement().SetSize(NativeSize());
    }
}

float Image::PreferredSize(Axis axis) const {
    return picture_ ? NativeSize()[int(axis)] : 0;
}

// Leaves early when nothing would show, then picks the plain rectangle or the picture path. The
// destination is fitted to the aspect first and cut by the fill second, so a partial fill is a
// fraction of the fitted picture and not of the whole rectangle.
void Image::Paint(PaintContext& context, const Rect& rect) const {
    Color color = PaintColor(context.Opacity);
    if (color.A <= 0) {
        return;
    }
    float amount = type_ == ImageType::Filled ? fillAmount_ : 1;
    if (amount <= 0) {
        return;
    }
    // Corner rounding applies on this path only. A Filled image without a picture goes on below
    // with the white pixel, since its shape is made by a picture command.
    if (!picture_ && type_ != ImageType::Filled) {
        context.List.AddRect(context.ToPixels(rect), color, cornerRadius_ * context.Scale);
        return;
    }
    const PicturePtr& picture = picture_ ? picture_ : WhitePixel();
    float pw = float(picture->Width());
    float ph = float(picture->Height());
    if (picture->Empty()) {
        return;
    }
    Rect dest = rect;
    // Fits the picture inside the rectangle and centres it. A square picture in a 200×100
    // rectangle has aspect 1 against 2, so the width becomes 100 and X moves right by 50. The
    // white pixel is left out because its 1:1 shape means nothing, and Sliced is meant to stretch.
    if (preserveAspect_ && picture_ && type_ != ImageType::Sliced) {
        float aspect = pw / ph;
        if (dest.Width / dest.Height > aspect) {
            float w = dest.Height * aspect;
            dest.X += (dest.Width - w) / 2;
            dest.Width = w;
        } else {
            float h = dest.Width / aspect;
            dest.Y += (dest.Height - h) / 2;
            dest.Height = h;
        }
    }
    DrawPictureCommand command;
    command.Picture = picture;
    command.Tint = color;
    PixelRect source{0, 0, pw, ph};
    if (type_ == ImageType::Sliced && picture_ && !border_.Empty()) {
        command.Slice = border_;
        // Screen pixels per picture pixel: with Scale 2 and 4 picture pixels per unit this is 0.5.
        command.SliceScale = context.Scale / pixelsPerUnit_;
    } else if (type_ == ImageType::Filled && amount < 1) {
        if (fillMethod_ == FillMethod::Horizontal) {
            // Destination and source are cut by the same fraction, so the picture is revealed
            // rather than squeezed. For 0.25 from the right, with a 200 wide destination and a 64
            // pixel picture, X moves by 150, the width is 50, and the source covers pixels 48 to
            // 64. The shift must come before dest.Width is overwritten.
            float shownWidth = dest.Width * amount;
            if (fillOrigin_ == FillOrigin::Right) {
                dest.X += dest.Width - shownWidth;
                source.X = pw * (1 - amount);
            }
            dest.Width = shownWidth;
            source.Width = pw * amount;
        } else {
            // A radial fill keeps the full destination and source and leaves the cutting to the
            // draw list; fillOrigin_ has no effect here.
            command.Fill = PictureFill::Radial360;
            command.FillAmount = amount;
        }
    }
    command.Dest = context.ToPixels(dest);
    command.Source = source;
    context.List.AddPicture(std::move(command));
}

// [left, top, right, bottom]
template <> struct PropertyValue<SliceBorder> : PlainPropertyValue<SliceBorder> {
    static constexpr const char* Expected = "a list of 4 numbers";
    static SliceBorder Read(const nlohmann::json& j, PropertyReadContext&) {
        const auto n = ReadNumbers(j, 4);
        return {n[0], n[1], n[2], n[3]};
    }
    static nlohmann::json Write(const SliceBorder& b, const ElementNamer&) {
        // The order must match the one Read takes, or a saved border would come back with its
        // sides exchanged.
        return {b.Left, b.Top, b.Right, b.Bottom};
    }
};

void Image::DeclareProperties(PropertyList<Image>& list) {
    list.Inherit<Graphic>();
    list.Property("picture", &Image::GetPicture, &Image::SetPicture);
    list.Property("imageType", &Image::Type, &Image::SetType)
        .Choices(
            {{"Simple", ImageType::Simple}, {"Sliced", ImageType::Sliced}, {"Filled", ImageType::Filled}});
    list.Property("fillMethod", &Image::GetFillMethod, &Image::SetFillMethod)
        .Choices({{"Horizontal", FillMethod::Horizontal}, {"Radial360", FillMethod::Radial360}});
    list.Property("fillOrigin", &Image::GetFillOrigin, &Image::SetFillOrigin)
        .Choices({{"Left", FillOrigin::Left}, {"Right", FillOrigin::Right}});
    list.Property("fillAmount", &Image::FillAmount, &Image::SetFillAmount);
    list.Property("preserveAspect", &Image::PreserveAspect, &Image::SetPreserveAspect);
    list.Property("border", &Image::Border, &Image::SetBorder);
    // The setter silently ignores such values, so this check is what makes a bad template value
    // visible.
    list.Property("pixelsPerUnit", &Image::PixelsPerUnit, &Image::SetPixelsPerUnit)
        .Check([](float ppu) { return ppu > 0; }, "must be above 0");
    list.Property("cornerRadius", &Image::CornerRadius, &Image::SetCornerRadius);
    // An action rather than a state: sizes the element to the picture once it is set.
    list.WriteOnly<bool>("nativeSize", [](Image& image, bool on) {
        if (on) {
            image.SetNativeSize();
        }
    });
    // Looks at the values as a set, since the rule spans two properties. An explicit false for
    // nativeSize is accepted without a picture.
    list.Check([](const PropertyValues& values) -> std::string {
        const bool* nativeSize = values.Get<bool>("nativeSize");
        return nativeSize && *nativeSize && !values.Has("picture")
                   ? "Image property \"nativeSize\" needs a picture"
                   : "";
    });
}

} // namespace platform
