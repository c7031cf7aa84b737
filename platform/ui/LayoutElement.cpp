#include "platform/ui/LayoutElement.h"

#include "platform/ui/Element.h"

namespace platform {

void LayoutElement::Set(float& field, float value) {
    if (field != value) {
        field = value;
        GetElement().MarkLayoutDirty();
    }
}

void LayoutElement::SetIgnoreLayout(bool ignore) {
    if (ignoreLayout_ != ignore) {
        ignoreLayout_ = ignore;
        GetElement().MarkLayoutDirty();
    }
}

void LayoutElement::SetLayoutPriority(int priority) {
    if (priority_ != priority) {
        priority_ = priority;
        GetElement().MarkLayoutDirty();
    }
}

} // namespace platform
