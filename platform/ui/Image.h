#pragma once

#include "platform/gfx/DrawList.h"
#include "platform/gfx/Picture.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutSource.h"

namespace platform {

enum class ImageType {
    Simple, // the picture stretched over the rectangle (or kept in proportion, see PreserveAspect)
    Sliced, // 9-slice: the border stays unstretched
    Filled, // partly shown, see FillMethod and FillAmount
};
enum class FillMethod { Horizontal, Radial360 };
// Where a horizontal fill starts. A radial fill runs clockwise from the top.
enum class FillOrigin { Left, Right };

// A picture (or, without one, a plain rectangle) in the element's rectangle, tinted by the colour.
// Its preferred size is the picture's native size.
class Image : public Graphic, public LayoutSource {
public:
    LayoutSource* AsLayoutSource() override { return this; }
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<Image>& list);

    const PicturePtr& GetPicture() const { return picture_; }
    void SetPicture(PicturePtr picture);

    ImageType Type() const { return type_; }
    void SetType(ImageType type);
    FillMethod GetFillMethod() const { return fillMethod_; }
    void SetFillMethod(FillMethod method);
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount); // clamped to [0, 1]
    FillOrigin GetFillOrigin() const { return fillOrigin_; }
    void SetFillOrigin(FillOrigin origin);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool preserve);
    // 9-slice border in picture pixels (used by ImageType::Sliced).
    const SliceBorder& Border() const { return border_; }
    void SetBorder(SliceBorder border);
    // Picture pixels per layout unit for the native size (1: one pixel per unit).
    float PixelsPerUnit() const { return pixelsPerUnit_; }
    void SetPixelsPerUnit(float ppu);
    // Rounded corners (layout units) of a picture-less rectangle.
    float CornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius);

    // The picture's size in layout units ((0, 0) without a picture).
    Vec2 NativeSize() const;
    // Sizes the element to the native size.
    void SetNativeSize();

    void Paint(PaintContext& context, const Rect& rect) const override;
    float MinSize(Axis) const override { return 0; }
    float PreferredSize(Axis axis) const override;
    float FlexibleSize(Axis) const override { return -1; }

private:
    void Changed(bool sizeChanged);

    PicturePtr picture_;
    ImageType type_ = ImageType::Simple;
    FillMethod fillMethod_ = FillMethod::Horizontal;
    float fillAmount_ = 1;
    FillOrigin fillOrigin_ = FillOrigin::Left;
    bool preserveAspect_ = false;
    SliceBorder border_;
    float pixelsPerUnit_ = 1;
    float cornerRadius_ = 0;
};

} // namespace platform
