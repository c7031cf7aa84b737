/*
 * Answers what alpha and input switches hold for an element by walking from it to the root on each
 * query, so no combined value is cached here. The setters for alpha, interactability and parent
 * ignoring act only on a real change, then bump an epoch shared by all groups and mark the element
 * for redraw. Code that keeps an interactability result can compare epochs instead of walking
 * again.
 */
#include "platform/ui/OpacityGroup.h"

#include "platform/ui/Element.h"
#include "platform/ui/PropertyList.h"

#include <algorithm>

namespace platform {

void OpacityGroup::Changed() {
    BumpInteractableEpoch();
    GetElement().MarkVisualDirty();
}

// Enabling or disabling alters which groups the walk counts without any setter running, so the
// epoch must move here too.
void OpacityGroup::OnEnable() {
    BumpInteractableEpoch();
}

void OpacityGroup::OnDisable() {
    BumpInteractableEpoch();
}

void OpacityGroup::SetAlpha(float alpha) {
    // Clamping before the comparison makes 1.5 on a fully opaque group no change at all.
    alpha = std::clamp(alpha, 0.0f, 1.0f);
    if (alpha_ != alpha) {
        alpha_ = alpha;
        Changed();
    }
}

void OpacityGroup::SetInteractable(bool interactable) {
    if (interactable_ != interactable) {
        interactable_ = interactable;
        Changed();
    }
}

void OpacityGroup::SetBlocksRaycasts(bool blocks) {
    // Storing is enough, as EffectiveBlocksRaycasts reads the value on its next walk.
    blocksRaycasts_ = blocks;
}

void OpacityGroup::SetIgnoreParentGroups(bool ignore) {
    if (ignoreParentGroups_ != ignore) {
        ignoreParentGroups_ = ignore;
        Changed();
    }
}

namespace {
// Walks the groups from the element upwards until one ignores its parents.
template <typename F> void ForEachGroup(const Element& element, F&& f) {
    for (const Element* e = &element; e != nullptr; e = e->Parent()) {
        bool stop = false;
        for (auto* group : e->GetComponents<OpacityGroup>()) {
            // A disabled group neither contributes nor stops the walk, even if it ignores its
            // parents.
            if (!group->ActiveAndEnabled()) {
                continue;
            }
            f(*group);
            // The stop takes effect after the whole element: groups of 0.5 and 0.8 side by side,
            // one ignoring parents, give 0.4, and nothing above counts.
            stop = stop || group->IgnoreParentGroups();
        }
        if (stop) {
            return;
        }
    }
}
} // namespace

float OpacityGroup::EffectiveAlpha(const Element& element) {
    // Starting from 1 leaves an element without groups fully opaque.
    float alpha = 1;
    ForEachGroup(element, [&](const OpacityGroup& g) { alpha *= g.Alpha(); });
    return alpha;
}

bool OpacityGroup::EffectiveInteractable(const Element& element) {
    bool interactable = true;
    ForEachGroup(element, [&](const OpacityGroup& g) { interactable = interactable && g.Interactable(); });
    return interactable;
}

bool OpacityGroup::EffectiveBlocksRaycasts(const Element& element) {
    bool blocks = true;
    ForEachGroup(element, [&](const OpacityGroup& g) { blocks = blocks && g.BlocksRaycasts(); });
    return blocks;
}

void OpacityGroup::DeclareProperties(PropertyList<OpacityGroup>& list) {
    list.Property("alpha", &OpacityGroup::Alpha, &OpacityGroup::SetAlpha);
    list.Property("interactable", &OpacityGroup::Interactable, &OpacityGroup::SetInteractable);
    list.Property("blocksRaycasts", &OpacityGroup::BlocksRaycasts, &OpacityGroup::SetBlocksRaycasts);
    list.Property("ignoreParentGroups", &OpacityGroup::IgnoreParentGroups,
                  &OpacityGroup::SetIgnoreParentGroups);
}

} // namespace platform
