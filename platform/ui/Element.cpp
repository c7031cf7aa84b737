/*
 * Keeps the element tree: ownership of children and components, activation, dirty marking and the
 * geometry derived from anchors, pivot and scale. Structural edits first fix the links and the
 * canvas pointer, then mark layout and visuals dirty, and refresh activation last, because that
 * runs component callbacks which may edit the tree again. Rectangles and positions are computed on
 * demand by climbing the parents; subtree bounds are cached and forgotten up the chain when
 * something below changes. AttachChild, SetParent and SetSiblingIndex are queued on the canvas
 * while it walks the tree.
 */
#include "platform/ui/Element.h"

#include "platform/core/Log.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/LayoutSource.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// A layout group arranges its children, so their changes must reach it.
bool HasChildLayoutController(const Element& element) {
    for (size_t i = 0; i < element.ComponentCount(); ++i) {
        Component* c = element.ComponentAt(i);
        LayoutController* controller = c->AsLayoutController();
        // A controller that sizes just its own element, such as a ContentSizeFitter, does not
        // count.
        if (controller && !controller->ControlsSelf() && c->ActiveAndEnabled()) {
            return true;
        }
    }
    return false;
}

// An axis scaled to zero has no inverse; 0 is returned so that no infinity or NaN gets into
// positions.
float SafeDivide(float a, float b) {
    return std::fabs(b) < 1e-12f ? 0.0f : a / b;
}

} // namespace

Element::Element(std::string name) : name_(std::move(name)) {}

Element::~Element() {
    // Children go first, so that no component sees a parent whose components are already gone.
    while (!children_.empty()) {
        // The child is taken out of the list before it is destroyed, so callbacks that run
        // meanwhile do not find a half-destroyed child here.
        std::unique_ptr<Element> child = std::move(children_.back());
        children_.pop_back();
        child.reset();
    }
    for (auto& component : components_) {
        // OnDisable comes before OnDestroy; LeaveActive does nothing for a component that is not
        // live.
        component->LeaveActive();
        component->RunDestroy();
    }
    // Cut after the callbacks, so weak links to this element still resolve while they run.
    anchor_.Invalidate();
    components_.clear();
}

void Element::SetName(std::string name) {
    name_ = std::move(name);
}

// Climbs to the top and joins the names in reverse, giving for example "Canvas/Menu/Button".
std::string Element::Path() const {
    std::vector<const Element*> chain;
    for (const Element* e = this; e != nullptr; e = e->parent_) {
        chain.push_back(e);
    }
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) {
            path += '/';
        }
        path += (*it)->name_;
    }
    return path;
}

void Element::SetActive(bool active) {
    if (activeSelf_ == active) {
        return;
    }
    activeSelf_ = active;
    RefreshActivation();
    // The element's own bounds are unaffected, but its ancestors' bounds leave out inactive
    // children and must be computed again.
    InvalidateBounds(false);
    if (parent_) {
        parent_->MarkLayoutDirty();
    }
}

void Element::RefreshActivation() {
    // Active means switched on, not waiting for destruction, and below an active parent. Without a
    // parent just a canvas root qualifies, so a detached tree is inactive however its flags are
    // set.
    bool desired = activeSelf_ && !destroyPending_ && (parent_ ? parent_->activeInHierarchy_ : isCanvasRoot_);
    // An unchanged state ends the recursion: the children's states depend on this one and need no
    // visit.
    if (desired == activeInHierarchy_) {
        return;
    }
    activeInHierarchy_ = desired;
    MarkVisualDirty();
    ActivationChanged(desired);
}

void Element::ActivationChanged(bool active) {
    // Callbacks may change the tree, so both lists are walked as snapshots and every entry is
    // checked again against the current state before it is used.
    std::vector<WeakRef<Component>> components;
    components.reserve(components_.size());
    for (auto& c : components_) {
        components.push_back(c->Weak());
    }
    for (auto& weak : components) {
        // If a callback flipped the element back, the nested change has already told the
        // components, so the rest of this pass is skipped.
        if (Component* c = weak.Get(); c && activeInHierarchy_ == active) {
            if (active) {
                c->EnterActive();
            } else {
                c->LeaveActive();
            }
        }
    }
    std::vector<WeakRef<Element>> children;
    children.reserve(children_.size());
    for (auto& child : children_) {
        children.push_back(child->Weak());
    }
    for (auto& weak : children) {
        if (Element* child = weak.Get(); child && child->parent_ == this) {
            // The child works out its own state, so one that is switched off stays inactive below
            // an active parent. It comes after this element's components, so parents wake before
            // their children.
            child->RefreshActivation();
        }
    }
}

Element* Element::Root() {
    Element* e = this;
    while (e->parent_) {
        e = e->parent_;
    }
    return e;
}

Element* Element::Child(size_t index) const {
    return index < children_.size() ? children_[index].get() : nullptr;
}

// Returns a copy, so callers can loop over it while children_ changes; the pointers do not keep
// the elements alive.
std::vector<Element*> Element::Children() const {
    std::vector<Element*> out;
    out.reserve(children_.size());
    for (auto& c : children_) {
        out.push_back(c.get());
    }
    return out;
}

Element* Element::AddChild(std::string name) {
    return AttachChild(std::make_unique<Element>(std::move(name)));
}

bool Element::TreeChangeDeferred() const {
    return canvas_ && canvas_->TreeLocked();
}

// Takes ownership and returns the child's address. Null or a canvas root is refused with nullptr.
// When the change is deferred the child has no parent yet, and it is destroyed with the queued
// change if this element is gone by then.
Element* Element::AttachChild(std::unique_ptr<Element> child) {
    if (!child) {
        return nullptr;
    }
    if (child->isCanvasRoot_) {
        Log::Error("Element.AddChild refused: a canvas root cannot become a child");
        return nullptr;
    }
    Element* raw = child.get();
    if (TreeChangeDeferred()) {
        // std::function needs a copyable callable, which a captured unique_ptr would prevent, so
        // the child travels in a shared holder.
        auto holder = std::make_shared<std::unique_ptr<Element>>(std::move(child));
        WeakRef<Element> self = Weak();
        canvas_->DeferTreeChange([self, holder] {
            if (Element* parent = self.Get(); parent && *holder) {
                parent->InsertChild(std::move(*holder), parent->children_.size());
            }
        });
        return raw;
    }
    InsertChild(std::move(child), children_.size());
    return raw;
}

void Element::InsertChild(std::unique_ptr<Element> child, size_t index) {
    Element* raw = child.get();
    raw->parent_ = this;
    index = std::min(index, children_.size());
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(index), std::move(child));
    // The canvas has to be known before activation, so that Awake and OnEnable can use it.
    raw->SetCanvasRecursive(canvas_);
    InvalidateBounds(true);
    MarkLayoutDirty();
    MarkVisualDirty();
    // Comes last because it may run callbacks, which should find the child fully linked.
    raw->RefreshActivation();
}

// Hands ownership back to the caller, or returns nullptr if the element is not a direct child.
std::unique_ptr<Element> Element::RemoveChild(Element& child) {
    auto it = std::find_if(children_.begin(), children_.end(), [&](auto& c) { return c.get() == &child; });
    if (it == children_.end()) {
        return nullptr;
    }
    std::unique_ptr<Element> owned = std::move(*it);
    children_.erase(it);
    InvalidateBounds(true);
    MarkLayoutDirty();
    MarkVisualDirty();
    owned->parent_ = nullptr;
    owned->SetCanvasRecursive(nullptr);
    // With neither parent nor canvas root flag the subtree turns inactive here, so its components
    // get OnDisable before the caller receives it.
    owned->RefreshActivation();
    return owned;
}

void Element::SetParent(Element* newParent, WorldPositionStays stays) {
    if (newParent == nullptr) {
        Log::Error("Element.SetParent refused for " + Path() + ": no new parent (use Detach)");
        return;
    }
    if (parent_ == nullptr) {
        Log::Error("Element.SetParent refused for " + Path() +
                   ": a root is owned outside the tree (use AddChild)");
        return;
    }
    // Moving an element below itself would cut the subtree off from the tree and make it own
    // itself.
    if (newParent == this || newParent->IsDescendantOf(*this)) {
        Log::Error("Element.SetParent refused for " + Path() + ": the new parent is inside it");
        return;
    }
    if (TreeChangeDeferred() || newParent->TreeChangeDeferred()) {
        // The change is queued on the canvas that is locked, which may be the one the element
        // leaves or the one it joins.
        Canvas* canvas = canvas_ && canvas_->TreeLocked() ? canvas_ : newParent->canvas_;
        WeakRef<Element> self = Weak();
        WeakRef<Element> target = newParent->Weak();
        canvas->DeferTreeChange([self, target, stays] {
            if (self && target) {
                // Goes through the whole method again, because earlier queued changes may have
                // made the move invalid or pointless.
                self->SetParent(target.Get(), stays);
            }
        });
        return;
    }
    if (newParent == parent_) {
        return;
    }
    // Read before the move, as the same calls give other values under the new parent.
    Vec2 worldPosition = WorldPosition();
    Vec2 worldScale = WorldScale();
    std::unique_ptr<Element> owned;
    {
        Element* oldParent = parent_;
        auto it = std::find_if(oldParent->children_.begin(), oldParent->children_.end(),
                               [&](auto& c) { return c.get() == this; });
        owned = std::move(*it);
        oldParent->children_.erase(it);
        oldParent->MarkLayoutDirty();
        oldParent->MarkVisualDirty();
    }
    parent_ = newParent;
    newParent->children_.push_back(std::move(owned));
    SetCanvasRecursive(newParent->canvas_);
    if (stays == WorldPositionStays::Yes) {
        Vec2 parentScale = newParent->WorldScale();
        // The local scale is what the new parent's scale leaves over: a world scale of 2 under a
        // parent of scale 4 becomes 0.5.
        scale_ = {SafeDivide(worldScale.X, parentScale.X), SafeDivide(worldScale.Y, parentScale.Y)};
        SetWorldPosition(worldPosition);
    }
    newParent->MarkLayoutDirty();
    MarkLayoutDirty();
    MarkVisualDirty();
    // The element may now sit under different opacity groups.
    OpacityGroup::BumpInteractableEpoch();
    RefreshActivation();
}

std::unique_ptr<Element> Element::Detach() {
    if (!parent_) {
        return nullptr;
    }
    if (TreeChangeDeferred()) {
        // Refused instead of queued, because the caller is owed the element itself at once and a
        // deferred change could not return it.
        Log::Error("Element.Detach refused for " + Path() + ": the tree is being walked");
        return nullptr;
    }
    return parent_->RemoveChild(*this);
}

int Element::SiblingIndex() const {
    if (!parent_) {
        return 0;
    }
    auto& siblings = parent_->children_;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == this) {
            return int(i);
        }
    }
    return 0;
}

// The index is clamped to the sibling range and names the final position: moving A to 2 in A, B,
// C, D first leaves B, C, D and then gives B, C, A, D. Later siblings paint over earlier ones, so
// the order is visible.
void Element::SetSiblingIndex(int index) {
    if (!parent_) {
        return;
    }
    if (TreeChangeDeferred()) {
        WeakRef<Element> self = Weak();
        canvas_->DeferTreeChange([self, index] {
            if (self) {
                self->SetSiblingIndex(index);
            }
        });
        return;
    }
    auto& siblings = parent_->children_;
    int current = SiblingIndex();
    int target = std::clamp(index, 0, int(siblings.size()) - 1);
    if (current == target) {
        return;
    }
    std::unique_ptr<Element> owned = std::move(siblings[size_t(current)]);
    siblings.erase(siblings.begin() + current);
    siblings.insert(siblings.begin() + target, std::move(owned));
    parent_->MarkLayoutDirty();
    MarkVisualDirty();
}

void Element::SetAsLastSibling() {
    if (parent_) {
        SetSiblingIndex(int(parent_->children_.size()) - 1);
    }
}

bool Element::IsDescendantOf(const Element& ancestor) const {
    for (const Element* e = parent_; e != nullptr; e = e->parent_) {
        if (e == &ancestor) {
            return true;
        }
    }
    return false;
}

// Looks at direct children only; of several with the same name the first wins.
Element* Element::FindChild(std::string_view name) const {
    for (auto& c : children_) {
        if (c->name_ == name) {
            return c.get();
        }
    }
    return nullptr;
}

// Follows names separated by slashes, starting below this element. Empty parts are skipped, so
// "Menu//Button" finds the same element as "Menu/Button", and an empty path returns the element
// itself. A missing name ends the search with nullptr.
Element* Element::Find(std::string_view path) const {
    const Element* current = this;
    size_t start = 0;
    // The start may equal the length, as after a trailing slash; the last part is then empty and
    // the loop breaks.
    while (current && start <= path.size()) {
        size_t slash = path.find('/', start);
        std::string_view part =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!part.empty()) {
            current = current->FindChild(part);
        }
        if (slash == std::string_view::npos) {
            break;
        }
        start = slash + 1;
    }
    return const_cast<Element*>(current);
}

namespace {
// Depth first, parents before children, beginning with the given element itself. When inactive
// elements are left out, an inactive one ends its whole branch.
void CollectTagged(Element& e, std::string_view tag, IncludeInactive include, bool firstOnly,
                   std::vector<Element*>& out) {
    if (include == IncludeInactive::No && !e.ActiveInHierarchy()) {
        return;
    }
    if (e.Tag() == tag) {
        out.push_back(&e);
        if (firstOnly) {
            return;
        }
    }
    for (size_t i = 0; i < e.ChildCount(); ++i) {
        CollectTagged(*e.Child(i), tag, include, firstOnly, out);
        if (firstOnly && !out.empty()) {
            return;
        }
    }
}
} // namespace

Element* Element::FindWithTag(std::string_view tag, IncludeInactive include) {
    std::vector<Element*> out;
    CollectTagged(*this, tag, include, true, out);
    return out.empty() ? nullptr : out.front();
}

std::vector<Element*> Element::FindAllWithTag(std::string_view tag, IncludeInactive include) {
    std::vector<Element*> out;
    CollectTagged(*this, tag, include, false, out);
    return out;
}

Component* Element::AttachComponent(std::unique_ptr<Component> component) {
    Component* raw = component.get();
    raw->element_ = this;
    // The roles are read once, here, so a class must add them in its constructor. RemoveComponent
    // does not take them back, which makes the union a quick hint that walks confirm on the
    // components themselves.
    componentRoles_ |= raw->roles_;
    components_.push_back(std::move(component));
    MarkLayoutDirty();
    MarkVisualDirty();
    // On an inactive element Awake waits until ActivationChanged reaches the component.
    if (activeInHierarchy_) {
        raw->EnterActive();
    }
    return raw;
}

Component* Element::ComponentAt(size_t index) const {
    return index < components_.size() ? components_[index].get() : nullptr;
}

// OnDisable runs now, but the object stays in components_ as removed and is queued for
// destruction. Walks pass it by because ActiveAndEnabled is false from here on. A second call does
// nothing.
void Element::RemoveComponent(Component& component) {
    if (component.element_ != this || component.removed_) {
        return;
    }
    component.LeaveActive();
    component.removed_ = true;
    MarkLayoutDirty();
    MarkVisualDirty();
    if (UiSystem* system = UiSystem::Current()) {
        system->QueueDestroy(component);
    }
}

void Element::Destroy() {
    if (destroyPending_) {
        return;
    }
    if (isCanvasRoot_) {
        Log::Error("Element.Destroy refused: the canvas root lives as long as its canvas");
        return;
    }
    // RefreshActivation counts this flag as inactive, so the subtree goes quiet at once and
    // SetActive(true) cannot revive it while the object waits in the queue.
    destroyPending_ = true;
    RefreshActivation();
    InvalidateBounds(false);
    if (parent_) {
        parent_->MarkLayoutDirty();
    }
    if (UiSystem* system = UiSystem::Current()) {
        system->QueueDestroy(*this);
    }
}

void Element::Destroy(Element* element) {
    if (element) {
        element->Destroy();
    }
}

void Element::DestroyChildren() {
    // Loops over a copy, since the OnDisable callbacks this triggers may change the child list.
    for (auto& child : Children()) {
        child->Destroy();
    }
}

void Element::SetCanvasRecursive(Canvas* canvas) {
    // A subtree shares one canvas, so a match at its top means nothing below needs changing.
    if (canvas_ == canvas) {
        return;
    }
    if (canvas_) {
        // The old canvas has to repaint without the element; the callers mark the new one once the
        // move is complete.
        canvas_->MarkVisualDirty();
    }
    canvas_ = canvas;
    for (auto& child : children_) {
        child->SetCanvasRecursive(canvas);
    }
}

void Element::MarkVisualDirty() {
    if (canvas_) {
        canvas_->MarkVisualDirty();
    }
}

void Element::MarkLayoutDirty() {
    // Layout itself sets sizes, and marking those would queue the same elements again without end.
    if (!canvas_ || canvas_->inLayout_) {
        return;
    }
    Element* root = this;
    // Climbs as long as the parent arranges its children, since a new size here can move the
    // siblings. A text in a row group inside a column group therefore queues the element with the
    // column group.
    while (root->parent_ && HasChildLayoutController(*root->parent_)) {
        root = root->parent_;
    }
    canvas_->MarkLayoutRoot(*root);
}

// Geometry.

void Element::InvalidateBounds(bool self) {
    if (self) {
        boundsValid_ = false;
    }
    // An ancestor whose bounds are forgotten already has forgotten ancestors.
    for (Element* e = parent_; e && e->boundsValid_; e = e->parent_) {
        e->boundsValid_ = false;
    }
}

// The union of the element's rectangle and its children's bounds, relative to its pivot. With an
// own right edge at 50, a child at x 40 with scale 2 and inner bounds from -20 to 20 spans 0 to
// 80, so the edge moves to 80.
Rect Element::SubtreeBounds() const {
    if (boundsValid_) {
        return subtreeBounds_;
    }
    Rect own = LocalRect();
    Vec2 min = own.Min(), max = own.Max();
    for (const auto& child : children_) {
        // Tests the child's own flags rather than activeInHierarchy_, so the cached result does
        // not depend on whether an ancestor is active.
        if (!child->activeSelf_ || child->destroyPending_) {
            continue;
        }
        // Nothing below a clipping child shows outside its rectangle, so that rectangle stands for
        // the whole branch.
        const Rect inner =
            child->clipping_ == Clipping::Children ? child->LocalRect() : child->SubtreeBounds();
        // Into this element's space: the child's pivot sits at its local position, scaled.
        const Vec2 at = child->LocalPosition();
        const Vec2 a = at + Vec2::Scale(child->scale_, inner.Min());
        const Vec2 b = at + Vec2::Scale(child->scale_, inner.Max());
        min = {std::min({min.X, a.X, b.X}), std::min({min.Y, a.Y, b.Y})};
        max = {std::max({max.X, a.X, b.X}), std::max({max.Y, a.Y, b.Y})};
    }
    subtreeBounds_ = Rect::FromMinMax(min, max);
    boundsValid_ = true;
    return subtreeBounds_;
}

void Element::GeometryChanged(bool sizeChanged) {
    // A move or a new scale leaves the subtree as it is in its own space; the rest changes it.
    InvalidateBounds(sizeChanged);
    MarkVisualDirty();
    if (sizeChanged) {
        MarkLayoutDirty();
        // Own components and those of stretched descendants see their new size.
        std::vector<WeakRef<Component>> components;
        for (auto& c : components_) {
            components.push_back(c->Weak());
        }
        for (auto& weak : components) {
            // An earlier callback may have disabled or destroyed a component in this snapshot, and
            // those that are not live are not told.
            if (Component* c = weak.Get(); c && c->live_) {
                c->RunRectChanged();
            }
        }
        for (auto& child : Children()) {
            // With equal anchors the size comes from the size delta alone, so the parent's size
            // does not matter and the recursion stops there.
            if (child->anchorMin_ != child->anchorMax_) {
                child->GeometryChanged(true);
            }
        }
    }
}

void Element::ChangeGeometry(Vec2& field, Vec2 value, bool sizeChanged) {
    if (field != value) {
        field = value;
        GeometryChanged(sizeChanged);
    }
}

void Element::SetAnchorMin(Vec2 anchor) {
    ChangeGeometry(anchorMin_, anchor, true);
}

void Element::SetAnchorMax(Vec2 anchor) {
    ChangeGeometry(anchorMax_, anchor, true);
}

// Stores both anchors before one notification, so OnRectChanged does not see a new minimum next to
// an old maximum.
void Element::SetAnchors(Vec2 min, Vec2 max) {
    if (anchorMin_ != min || anchorMax_ != max) {
        anchorMin_ = min;
        anchorMax_ = max;
        GeometryChanged(true);
    }
}

void Element::SetPivot(Vec2 pivot) {
    if (pivot_ != pivot) {
        // Local space has its origin at the pivot, so the cached bounds shift with it. The size
        // stays the same, and ChangeGeometry would make just the ancestors forget theirs.
        InvalidateBounds(true);
    }
    ChangeGeometry(pivot_, pivot, false);
}

void Element::SetAnchoredPosition(Vec2 position) {
    ChangeGeometry(anchoredPosition_, position, false);
}

void Element::SetSizeDelta(Vec2 sizeDelta) {
    ChangeGeometry(sizeDelta_, sizeDelta, true);
}

void Element::SetScale(Vec2 scale) {
    ChangeGeometry(scale_, scale, false);
}

Rect Element::ParentRect() const {
    if (parent_) {
        return parent_->LocalRect();
    }
    // The canvas root is placed in the canvas rectangle, whose origin is the bottom-left corner
    // rather than a pivot.
    if (isCanvasRoot_ && canvas_) {
        Vec2 size = canvas_->Size();
        return {0, 0, size.X, size.Y};
    }
    return {};
}

// The stretch between the anchors plus the size delta: in a parent 200 wide, anchors 0 and 1 with
// a delta of -20 give 180. ParentRect asks the parent for its size in turn, so the cost grows with
// depth.
Vec2 Element::Size() const {
    Vec2 parentSize = ParentRect().Size();
    return Vec2::Scale(parentSize, anchorMax_ - anchorMin_) + sizeDelta_;
}

// The inverse of Size: to be 120 wide in a parent of 200 with anchors 0 and 1, the delta becomes
// -80. If the parent changes later, the size changes with it unless the anchors are equal.
void Element::SetSize(Vec2 size) {
    Vec2 parentSize = ParentRect().Size();
    SetSizeDelta(size - Vec2::Scale(parentSize, anchorMax_ - anchorMin_));
}

void Element::SetWidth(float width) {
    SetSize({width, Size().Y});
}

void Element::SetHeight(float height) {
    SetSize({Size().X, height});
}

Rect Element::LocalRect() const {
    Vec2 size = Size();
    // The pivot is the origin: a size of 100 x 40 with pivot (0.5, 0.5) starts at (-50, -20).
    Vec2 min = -Vec2::Scale(pivot_, size);
    return {min.X, min.Y, size.X, size.Y};
}

// The pivot's position measured from the parent's pivot. In a parent 200 wide with pivot 0.5, both
// anchors at 1 lie at x 100, and an anchored position of -10 gives 90.
Vec2 Element::LocalPosition() const {
    Rect parent = ParentRect();
    Vec2 refMin = parent.Min() + Vec2::Scale(parent.Size(), anchorMin_);
    Vec2 refMax = parent.Min() + Vec2::Scale(parent.Size(), anchorMax_);
    Vec2 anchorPoint = refMin + Vec2::Scale(refMax - refMin, pivot_);
    return anchorPoint + anchoredPosition_;
}

void Element::SetLocalPosition(Vec2 position) {
    // The anchor part of the position stays fixed, so shifting the anchored position by the
    // difference lands on the target.
    SetAnchoredPosition(anchoredPosition_ + (position - LocalPosition()));
}

Vec2 Element::WorldScale() const {
    Vec2 scale = scale_;
    for (const Element* e = parent_; e != nullptr; e = e->parent_) {
        scale = Vec2::Scale(scale, e->scale_);
    }
    return scale;
}

// Each parent converts the position into its own parent's space, up to the root, whose local
// position is already in canvas units.
Vec2 Element::WorldPosition() const {
    if (!parent_) {
        return LocalPosition();
    }
    return parent_->LocalToWorld(LocalPosition());
}

void Element::SetWorldPosition(Vec2 position) {
    SetLocalPosition(parent_ ? parent_->WorldToLocal(position) : position);
}

Vec2 Element::LocalToWorld(Vec2 local) const {
    return WorldPosition() + Vec2::Scale(WorldScale(), local);
}

// Undoes LocalToWorld. On an axis with a world scale of zero the result is 0, as the original
// coordinate cannot be recovered.
Vec2 Element::WorldToLocal(Vec2 world) const {
    Vec2 scale = WorldScale();
    Vec2 offset = world - WorldPosition();
    return {SafeDivide(offset.X, scale.X), SafeDivide(offset.Y, scale.Y)};
}

Rect Element::WorldRect() const {
    Rect local = LocalRect();
    Vec2 a = LocalToWorld(local.Min());
    Vec2 b = LocalToWorld(local.Max());
    // The corners are sorted because a negative world scale mirrors them.
    return Rect::FromMinMax({std::min(a.X, b.X), std::min(a.Y, b.Y)},
                            {std::max(a.X, b.X), std::max(a.Y, b.Y)});
}

void Element::SetClipping(Clipping clipping) {
    if (clipping_ != clipping) {
        clipping_ = clipping;
        // An element's own bounds ignore its clipping, but its parent reads it to choose between
        // the rectangle and the whole subtree, so the ancestors must forget theirs.
        InvalidateBounds(false);
        MarkVisualDirty();
    }
}

} // namespace platform
