/*
 * Walks once over the direct children of a laid-out description and sets their new width, choosing
 * each child's height by the prefix of its name.
 */
#include "app/media/RecalculateDetailsViewWidths.h"

#include "platform/core/Log.h"
#include "platform/ui/Element.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/Text.h"

#include <sstream>

namespace guide {

void RecalculateDetailsViewWidths(platform::Element* parent, float newWidth) {
    if (newWidth == 0 || !parent) {
        std::ostringstream width;
        width << newWidth;
        platform::Log::Warning("ParseHTML.RecalculateWidth stopped: the parent or the newWidth (val: " +
                               width.str() + ") value is invalid!");
        return;
    }
    for (platform::Element* child : parent->Children()) {
        // A child already at exactly this width is skipped whole, so its height and its layout
        // values are not worked out again.
        if (child->Width() == newWidth) {
            continue;
        }
        float height = child->Height();
        if (child->Name().starts_with("DetailsViewRichText")) {
            if (auto* text = child->GetComponent<platform::Text>()) {
                child->SetWidth(newWidth); // the height a text wants depends on its width
                height = text->PreferredHeight();
            }
        } else if (child->Name().starts_with("Slider2ForDetails")) {
            // A gallery without a layout element gets one here. Without a child 0 the preferred
            // height stays as it was.
            auto* layout = child->GetOrAddComponent<platform::LayoutElement>();
            layout->SetPreferredWidth(newWidth);
            if (platform::Element* frame = child->Child(0)) {
                layout->SetPreferredHeight(frame->Height());
            }
        }
        // For a gallery this height is its old one; only the preferred height follows the frame.
        child->SetSize({newWidth, height});
    }
}

} // namespace guide
