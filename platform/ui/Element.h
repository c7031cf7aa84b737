#pragma once

#include "platform/ui/Component.h"
#include "platform/ui/Vec2.h"
#include "platform/ui/WeakRef.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class Canvas;

enum class IncludeInactive { No, Yes };
// Whether reparenting keeps the world position and scale (Yes) or the local placement (No).
enum class WorldPositionStays { No, Yes };
// Whether the element clips the drawing and hit testing of its descendants to its rectangle.
enum class Clipping { None, Children };

// A node of the UI tree. The parent owns its children and the element owns its components.
// Everything else holds a WeakRef (Weak()).
//
// Geometry follows a rect-transform model. The element's rectangle is placed in its parent's
// rectangle by anchors (AnchorMin / AnchorMax, fractions of the parent's size), SizeDelta (size
// beyond the anchor span) and AnchoredPosition (the pivot's offset from the anchor point).
// Pivot is the fraction of the element's own rectangle that positions, scales and rotations are
// about. Local space is the parent's space with its origin at the parent's pivot; world space is
// the canvas in layout units, origin at its bottom-left corner, y up. Scale multiplies the
// element and its subtree about the pivot.
//
// Tree changes made while a pass walks the tree (layout, draw, hit test) are queued and applied
// when the walk ends; destruction always waits for the end of the frame.
class Element {
public:
    explicit Element(std::string name = "Element");
    ~Element();
    Element(const Element&) = delete;
    Element& operator=(const Element&) = delete;

    // Identity.
    const std::string& Name() const { return name_; }
    void SetName(std::string name);
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    // Names from the tree's root to this element joined by "/", for logs and tree dumps.
    std::string Path() const;

    // Activity. Inactive elements and their subtrees neither update, draw, lay out nor take input.
    // Only elements in a canvas tree are active in the hierarchy: a tree built apart (a template
    // being instantiated) wakes its components when it joins one, parents before children.
    bool ActiveSelf() const { return activeSelf_; }
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    // Tree.
    Element* Parent() const { return parent_; }
    Element* Root();
    size_t ChildCount() const { return children_.size(); }
    Element* Child(size_t index) const;     // null when out of range
    std::vector<Element*> Children() const; // a snapshot in child order
    // Appends a child and returns it. An active parent activates the child (and its components) at once.
    template <typename T> T* AddChild(std::unique_ptr<T> child) {
        return static_cast<T*>(AttachChild(std::unique_ptr<Element>(std::move(child))));
    }
    Element* AddChild(std::string name); // a new empty child
    // Moves this element to the end of newParent's children (null: out of the tree is refused;
    // use Detach). Refused when newParent is this element or one of its descendants.
    void SetParent(Element* newParent, WorldPositionStays stays = WorldPositionStays::No);
    // Takes this element out of its parent and hands ownership to the caller; it is inactive in
    // the hierarchy until it joins a canvas tree again. Null for a root or during a tree walk.
    std::unique_ptr<Element> Detach();
    int SiblingIndex() const;        // 0 for a root
    void SetSiblingIndex(int index); // clamped to the sibling range; later siblings draw on top
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsDescendantOf(const Element& ancestor) const; // false for the element itself

    // Finding. Paths are child names joined by "/" ("A/B/C"), relative to this element; the first
    // child with a matching name is taken at each step.
    Element* FindChild(std::string_view name) const;
    Element* Find(std::string_view path) const;
    // This element or a descendant with the tag, depth-first in child order.
    Element* FindWithTag(std::string_view tag, IncludeInactive include = IncludeInactive::Yes);
    std::vector<Element*> FindAllWithTag(std::string_view tag,
                                         IncludeInactive include = IncludeInactive::Yes);

    // Components, in the order they were added.
    template <typename T, typename... Args> T* AddComponent(Args&&... args) {
        return static_cast<T*>(AttachComponent(std::make_unique<T>(std::forward<Args>(args)...)));
    }
    template <typename T> T* GetComponent() const;
    // Its component of type T, added first when it has none.
    template <typename T> T* GetOrAddComponent() {
        T* component = GetComponent<T>();
        return component ? component : AddComponent<T>();
    }
    template <typename T> std::vector<T*> GetComponents() const;
    // This element first, then its descendants depth-first in child order.
    template <typename T> T* GetComponentInChildren(IncludeInactive include = IncludeInactive::No) const;
    template <typename T>
    std::vector<T*> GetComponentsInChildren(IncludeInactive include = IncludeInactive::No) const;
    // This element first, then its ancestors.
    template <typename T> T* GetComponentInParent() const;
    size_t ComponentCount() const { return components_.size(); }
    Component* ComponentAt(size_t index) const;
    // Whether a component of the role may be here (true also for one removed in this frame), so
    // that walks pass by elements without graphics or opacity groups at once.
    bool MayHaveRole(ComponentRole role) const { return (componentRoles_ & std::uint8_t(role)) != 0; }
    // Removes a component at the end of the frame (OnDisable, OnDestroy, then it is freed).
    void RemoveComponent(Component& component);

    // Destruction: the element and its subtree go at the end of the frame (the frame's end-of-frame
    // phase). Until then the element stays in the tree; it is deactivated at once. A destroyed root
    // (outside any tree) is only deactivated: whoever owns it frees it.
    void Destroy();
    static void Destroy(Element* element); // null is ignored
    bool DestroyPending() const { return destroyPending_; }
    // Destroys every child at the end of the frame.
    void DestroyChildren();

    WeakRef<Element> Weak() { return anchor_.Make(this); }
    WeakRef<const Element> Weak() const { return anchor_.Make(this); }
    std::weak_ptr<const void> AliveToken() const { return anchor_.Token(); }

    // Rect-transform data.
    Vec2 AnchorMin() const { return anchorMin_; }
    Vec2 AnchorMax() const { return anchorMax_; }
    void SetAnchorMin(Vec2 anchor);
    void SetAnchorMax(Vec2 anchor);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 Pivot() const { return pivot_; }
    void SetPivot(Vec2 pivot); // keeps the anchored position (the rectangle moves around the pivot)
    Vec2 AnchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 position);
    Vec2 SizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 sizeDelta);
    Vec2 Scale() const { return scale_; }
    void SetScale(Vec2 scale);

    // Derived geometry.
    Vec2 Size() const; // own rectangle size in own units (before scale)
    float Width() const { return Size().X; }
    float Height() const { return Size().Y; }
    // Sets the rectangle size, keeping anchors and pivot (adjusts SizeDelta).
    void SetSize(Vec2 size);
    void SetWidth(float width);
    void SetHeight(float height);
    // Own rectangle relative to the own pivot, in own units: (-pivot * size, size).
    Rect LocalRect() const;
    // What the element and its active descendants cover, in the element's own space (like
    // LocalRect): a child that clips its children counts with its own rectangle. Draw and hit
    // walks pass by a subtree whose bounds miss what they look at. Kept until a geometry or
    // tree change below the element.
    Rect SubtreeBounds() const;
    // The pivot in the parent's space (origin at the parent's pivot, parent units).
    Vec2 LocalPosition() const;
    void SetLocalPosition(Vec2 position);
    // The pivot in canvas units, y up.
    Vec2 WorldPosition() const;
    void SetWorldPosition(Vec2 position);
    Vec2 WorldScale() const; // product of the scales from the root down to this element
    // The rectangle in canvas units (scale applied), y up.
    Rect WorldRect() const;
    // Points between world space and the element's own space (origin at its pivot).
    Vec2 WorldToLocal(Vec2 world) const;
    Vec2 LocalToWorld(Vec2 local) const;

    Clipping GetClipping() const { return clipping_; }
    void SetClipping(Clipping clipping);

    // The canvas the element is drawn on, null while it is in no canvas tree.
    Canvas* GetCanvas() const { return canvas_; }

    // Change notices, normally sent by the element and its components themselves.
    // Layout: sizes or the children's arrangement may have changed, so the enclosing layout
    // groups and fitters run again in the layout phase. Visual: the next draw must rebuild.
    void MarkLayoutDirty();
    void MarkVisualDirty();

private:
    friend class Canvas;
    friend class Component;
    friend class UiSystem;
    friend class LayoutRebuilder;

    Element* AttachChild(std::unique_ptr<Element> child);
    Component* AttachComponent(std::unique_ptr<Component> component);
    void InsertChild(std::unique_ptr<Element> child, size_t index);
    std::unique_ptr<Element> RemoveChild(Element& child);
    void SetCanvasRecursive(Canvas* canvas);
    void RefreshActivation();
    // Tells the components and children of the new state; active is activeInHierarchy_ as it was set.
    void ActivationChanged(bool active);
    void GeometryChanged(bool sizeChanged);
    // Forgets the subtree bounds of the ancestors, and of this element when self.
    void InvalidateBounds(bool self);
    // Stores a geometry value and reports the change when it differs from the stored one.
    void ChangeGeometry(Vec2& field, Vec2 value, bool sizeChanged);
    bool TreeChangeDeferred() const;
    // The parent's rectangle in the parent's local space (origin at the parent's pivot).
    Rect ParentRect() const;
    template <typename T>
    void CollectInChildren(std::vector<T*>& out, IncludeInactive include, bool firstOnly) const;

    std::string name_;
    std::string tag_;
    Element* parent_ = nullptr;
    Canvas* canvas_ = nullptr;
    std::vector<std::unique_ptr<Element>> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{0, 0};
    Vec2 sizeDelta_{100, 100};
    Vec2 scale_{1, 1};
    Clipping clipping_ = Clipping::None;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyPending_ = false;
    bool isCanvasRoot_ = false;
    bool layoutQueued_ = false;
    std::uint8_t componentRoles_ = 0;
    mutable bool boundsValid_ = false;
    mutable Rect subtreeBounds_;
    WeakAnchor anchor_;
};

template <typename T> T* Element::GetComponent() const {
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->Removed()) {
            return t;
        }
    }
    return nullptr;
}

template <typename T> std::vector<T*> Element::GetComponents() const {
    std::vector<T*> out;
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->Removed()) {
            out.push_back(t);
        }
    }
    return out;
}

template <typename T>
void Element::CollectInChildren(std::vector<T*>& out, IncludeInactive include, bool firstOnly) const {
    if (include == IncludeInactive::No && !activeInHierarchy_) {
        return;
    }
    for (const auto& c : components_) {
        if (auto* t = dynamic_cast<T*>(c.get()); t && !c->Removed()) {
            out.push_back(t);
            if (firstOnly) {
                return;
            }
        }
    }
    for (const auto& child : children_) {
        child->CollectInChildren(out, include, firstOnly);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}

template <typename T> T* Element::GetComponentInChildren(IncludeInactive include) const {
    std::vector<T*> out;
    CollectInChildren(out, include, true);
    return out.empty() ? nullptr : out.front();
}

template <typename T> std::vector<T*> Element::GetComponentsInChildren(IncludeInactive include) const {
    std::vector<T*> out;
    CollectInChildren(out, include, false);
    return out;
}

template <typename T> T* Element::GetComponentInParent() const {
    for (const Element* e = this; e != nullptr; e = e->parent_) {
        if (T* t = e->GetComponent<T>()) {
            return t;
        }
    }
    return nullptr;
}

} // namespace platform
