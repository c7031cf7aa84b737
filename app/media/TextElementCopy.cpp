/*
 * Duplicates an element that shows text, with its children, and hangs the duplicate under a
 * parent. Copy creates one element, has CopyComponent rebuild its components one by one, and then
 * calls itself for the children. The new tree is attached only when it is complete, so a failure
 * on the way leaves the parent untouched.
 */
#include "app/media/TextElementCopy.h"

#include "platform/core/Failure.h"
#include "platform/ui/ContentSizeFitter.h"
#include "platform/ui/Element.h"
#include "platform/ui/LayoutElement.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/Text.h"

#include <memory>

namespace guide {

namespace {

// The chain of casts picks the kind, and each branch carries the settings over through getters and
// setters. A setting added to one of these components has to be added to its branch too, or the
// copy silently keeps the default.
void CopyComponent(const platform::Component& from, platform::Element& to) {
    // The cast also accepts types derived from the one named, and the copy is then of the named
    // type.
    if (auto* text = dynamic_cast<const platform::Text*>(&from)) {
        auto* copy = to.AddComponent<platform::Text>();
        copy->SetStyle(text->Style());
        copy->SetText(text->GetText());
        copy->SetColor(text->GetColor());
        copy->SetRaycastTarget(text->RaycastTarget());
        copy->SetShadow(text->ShadowColor(), text->ShadowOffset());
        copy->SetEnabled(text->Enabled());
    } else if (auto* layout = dynamic_cast<const platform::LayoutElement*>(&from)) {
        auto* copy = to.AddComponent<platform::LayoutElement>();
        copy->SetMinWidth(layout->MinWidth());
        copy->SetMinHeight(layout->MinHeight());
        copy->SetPreferredWidth(layout->PreferredWidth());
        copy->SetPreferredHeight(layout->PreferredHeight());
        copy->SetFlexibleWidth(layout->FlexibleWidth());
        copy->SetFlexibleHeight(layout->FlexibleHeight());
        copy->SetIgnoreLayout(layout->IgnoreLayout());
        copy->SetLayoutPriority(layout->LayoutPriority());
        copy->SetEnabled(layout->Enabled());
    } else if (auto* group = dynamic_cast<const platform::OpacityGroup*>(&from)) {
        auto* copy = to.AddComponent<platform::OpacityGroup>();
        copy->SetAlpha(group->Alpha());
        copy->SetInteractable(group->Interactable());
        copy->SetBlocksRaycasts(group->BlocksRaycasts());
        copy->SetIgnoreParentGroups(group->IgnoreParentGroups());
        copy->SetEnabled(group->Enabled());
    } else if (auto* fitter = dynamic_cast<const platform::ContentSizeFitter*>(&from)) {
        auto* copy = to.AddComponent<platform::ContentSizeFitter>();
        copy->SetHorizontalFit(fitter->HorizontalFit());
        copy->SetVerticalFit(fitter->VerticalFit());
        copy->SetEnabled(fitter->Enabled());
    } else {
        // An unknown kind stops the whole copy instead of giving an element that lacks a part. The
        // unfinished elements belong to unique_ptrs, so they are freed as the exception passes.
        throw platform::Failure("a " + from.TypeName() + " of " + from.GetElement().Path() +
                                " cannot be copied");
    }
}

// Built outside the tree, so nothing wakes before the copy is complete.
std::unique_ptr<platform::Element> Copy(const platform::Element& from) {
    auto to = std::make_unique<platform::Element>(from.Name());
    to->SetTag(from.Tag());
    to->SetActive(from.ActiveSelf());
    to->SetAnchors(from.AnchorMin(), from.AnchorMax());
    to->SetPivot(from.Pivot());
    to->SetSizeDelta(from.SizeDelta());
    to->SetAnchoredPosition(from.AnchoredPosition());
    to->SetScale(from.Scale());
    to->SetClipping(from.GetClipping());
    for (size_t i = 0; i < from.ComponentCount(); ++i) {
        const platform::Component* component = from.ComponentAt(i);
        // Components marked as removed are left out, so one of an unsupported kind does not make
        // the copy fail.
        if (component && !component->Removed()) {
            CopyComponent(*component, *to);
        }
    }
    for (size_t i = 0; i < from.ChildCount(); ++i) {
        // Children are appended in index order, so they keep their sibling order. They need no
        // text of their own, but an unsupported component at any depth still throws.
        to->AddChild(Copy(*from.Child(i)));
    }
    return to;
}

} // namespace

platform::Element* CopyTextElement(const platform::Element& reference, platform::Element& parent) {
    // Checked before anything is built, and for the root alone.
    if (!reference.GetComponent<platform::Text>()) {
        throw platform::Failure("the element " + reference.Path() + " has no text");
    }
    // Copy runs to its end before AddChild is called. The parent takes over the ownership, and the
    // caller gets a plain pointer.
    return parent.AddChild(Copy(reference));
}

} // namespace guide
