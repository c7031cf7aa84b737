/*
 * Scales a picture by the larger of two ratios so that it fills its frame.
 */
#include "app/views/PictureFit.h"

#include "platform/ui/Element.h"

#include <algorithm>

namespace guide {

void CoverFrame(platform::Element& picture, const platform::Picture& source) {
    platform::Element* frame = picture.Parent();
    // An empty picture would mean a division by zero below.
    if (frame == nullptr || source.Empty()) {
        return;
    }
    const platform::Vec2 box = frame->Size();
    const float w = static_cast<float>(source.Width());
    const float h = static_cast<float>(source.Height());
    // A 400 by 200 picture in a 100 by 100 frame: the ratios are 0.25 and 0.5, so it becomes 200
    // by 100 and loses 50 on each side.
    const float scale = std::max(box.X / w, box.Y / h);
    picture.SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    picture.SetPivot({0.5f, 0.5f});
    picture.SetSizeDelta({w * scale, h * scale});
    picture.SetAnchoredPosition({0, 0});
}

} // namespace guide
