#pragma once

#include "platform/ui/Component.h"

#include <cstdint>

namespace platform {

class Element;

// Opacity and input switches for an element and its subtree. Alphas multiply down the tree;
// a group that is not interactable makes the buttons below it inert; a group that does not
// receive input (BlocksRaycasts false) takes its subtree out of hit testing. IgnoreParentGroups
// starts a fresh chain at this group.
class OpacityGroup : public Component {
public:
    OpacityGroup() {
        AddRole(ComponentRole::OpacityGroup);
        AddRole(ComponentRole::Idle);
    }
    // What template files may set (see PropertyList).
    static void DeclareProperties(PropertyList<OpacityGroup>& list);

    float Alpha() const { return alpha_; }
    void SetAlpha(float alpha); // clamped to [0, 1]
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool interactable);
    bool BlocksRaycasts() const { return blocksRaycasts_; }
    void SetBlocksRaycasts(bool blocks);
    bool IgnoreParentGroups() const { return ignoreParentGroups_; }
    void SetIgnoreParentGroups(bool ignore);

    // The product of the active, enabled groups on the element and above it.
    static float EffectiveAlpha(const Element& element);
    // False when any active, enabled group on the element or above it is not interactable.
    static bool EffectiveInteractable(const Element& element);
    // False when any active, enabled group on the element or above it does not receive input.
    static bool EffectiveBlocksRaycasts(const Element& element);

    // Grows whenever interactability anywhere may have changed (a group switched, enabled,
    // disabled or an element moved), so buttons recheck only then.
    static std::uint64_t InteractableEpoch() { return epoch_; }
    static void BumpInteractableEpoch() { ++epoch_; }

protected:
    void OnEnable() override;
    void OnDisable() override;

private:
    void Changed();

    float alpha_ = 1;
    bool interactable_ = true;
    bool blocksRaycasts_ = true;
    bool ignoreParentGroups_ = false;
    static inline std::uint64_t epoch_ = 0;
};

} // namespace platform
