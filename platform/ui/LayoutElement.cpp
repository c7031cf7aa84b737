/*
 * Stores size overrides for one element and requests a new layout when one of them changes. The
 * size setters in the header hand their array slot to Set, which does the comparison for all of
 * them.
 */
#include "platform/ui/LayoutElement.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

namespace platform {

void LayoutElement::Set(float& field, float value) {
    // Writing an equal value must not mark the layout dirty, or code that sets sizes every frame
    // would force constant layout passes.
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

void LayoutElement::DeclareProperties(PropertyList<LayoutElement>& list) {
    using L = LayoutElement;
    // No range check is attached to the sizes, so a template can give a negative number to leave
    // one unset.
    list.Property("minWidth", &L::MinWidth, &L::SetMinWidth);
    list.Property("minHeight", &L::MinHeight, &L::SetMinHeight);
    list.Property("preferredWidth", &L::PreferredWidth, &L::SetPreferredWidth);
    list.Property("preferredHeight", &L::PreferredHeight, &L::SetPreferredHeight);
    list.Property("flexibleWidth", &L::FlexibleWidth, &L::SetFlexibleWidth);
    list.Property("flexibleHeight", &L::FlexibleHeight, &L::SetFlexibleHeight);
    list.Property("ignoreLayout", &L::IgnoreLayout, &L::SetIgnoreLayout);
    list.Property("priority", &L::LayoutPriority, &L::SetLayoutPriority);
}

} // namespace platform
