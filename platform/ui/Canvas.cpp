/*
 * Runs one UI tree through the frame phases: input goes to the router, queued layout roots are
 * rebuilt, and the tree is painted into a draw list that is handed to the renderer. Painting and
 * hit testing are recursive walks that pass the parent's frame and opacity-group state down, so no
 * element has to climb back to the root for its world rectangle. Changes raise visualDirty_,
 * presentNeeded_ or an entry in layoutRoots_, and the phases pick these up later. While a TreeWalk
 * is alive, structural changes that find the tree locked are queued, and they run when the
 * outermost walk ends.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Failure.h"
#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/core/Platform.h"
#include "platform/gfx/Renderer.h"
#include "platform/gfx/TextEngine.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutRebuilder.h"
#include "platform/ui/OpacityGroup.h"
#include "platform/ui/PointerRouter.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

namespace platform {

namespace {

FrameLoop& CurrentLoop() {
    if (!Platform::HasCurrent()) {
        throw Failure("Canvas: no platform is running");
    }
    return Platform::Current().Loop();
}

// Where an element sits, computed top-down in one walk instead of element by element.
struct Frame {
    Vec2 Size;          // own size
    Vec2 WorldPosition; // of the pivot
    Vec2 WorldScale;
    Rect World; // world rectangle
};

// Gives the same result as Element::Size, LocalPosition and WorldPosition, but from the parent's
// finished frame. In a 360 x 640 parent with pivot (0, 0), an element with anchors (0, 0) to (1,
// 1), no size delta and pivot (0.5, 0.5) gets size 360 x 640 and its pivot at (180, 320).
Frame Place(const Element& e, const Frame& parent, Vec2 parentPivot) {
    Vec2 parentMin = -Vec2::Scale(parentPivot, parent.Size);
    Vec2 refMin = parentMin + Vec2::Scale(parent.Size, e.AnchorMin());
    Vec2 refMax = parentMin + Vec2::Scale(parent.Size, e.AnchorMax());
    Frame f;
    f.Size = (refMax - refMin) + e.SizeDelta();
    Vec2 local = refMin + Vec2::Scale(refMax - refMin, e.Pivot()) + e.AnchoredPosition();
    f.WorldPosition = parent.WorldPosition + Vec2::Scale(parent.WorldScale, local);
    f.WorldScale = Vec2::Scale(parent.WorldScale, e.Scale());
    Vec2 a = f.WorldPosition - Vec2::Scale(f.WorldScale, Vec2::Scale(e.Pivot(), f.Size));
    Vec2 b = a + Vec2::Scale(f.WorldScale, f.Size);
    // A negative scale swaps the corners, so they are put back in order: pivot 0 at x 50, width
    // 100 and scale -1 give a = 50 and b = -50, hence a rectangle from -50 to 50.
    f.World =
        Rect::FromMinMax({std::min(a.X, b.X), std::min(a.Y, b.Y)}, {std::max(a.X, b.X), std::max(a.Y, b.Y)});
    return f;
}

// The frame the canvas root is placed in: the canvas rectangle, origin at its bottom-left corner.
Frame CanvasFrame(Vec2 size) {
    return {size, {0, 0}, {1, 1}, {0, 0, size.X, size.Y}};
}

// What an element inherits from the opacity groups above it: the product of their alphas, and
// whether the subtree still takes pointer input.
struct GroupState {
    float Alpha = 1;
    bool Blocks = true;
};

// The element's subtree bounds in canvas units, from where the walk placed the element.
Rect WorldBounds(const Element& e, const Frame& f) {
    // The bounds are relative to the element's pivot, so scaling them and adding the pivot's world
    // position is enough.
    const Rect local = e.SubtreeBounds();
    const Vec2 a = f.WorldPosition + Vec2::Scale(f.WorldScale, local.Min());
    const Vec2 b = f.WorldPosition + Vec2::Scale(f.WorldScale, local.Max());
    return Rect::FromMinMax({std::min(a.X, b.X), std::min(a.Y, b.Y)},
                            {std::max(a.X, b.X), std::max(a.Y, b.Y)});
}

// Applies the element's active opacity groups to the state inherited from above.
GroupState ApplyGroups(const Element& e, GroupState state) {
    if (!e.MayHaveRole(ComponentRole::OpacityGroup)) {
        return state;
    }
    for (size_t i = 0; i < e.ComponentCount(); ++i) {
        Component* c = e.ComponentAt(i);
        if (!c->HasRole(ComponentRole::OpacityGroup)) {
            continue;
        }
        auto* group = static_cast<OpacityGroup*>(c);
        if (!group->ActiveAndEnabled()) {
            continue;
        }
        // Groups on one element combine in component order. An inherited alpha of 0.5 and a group
        // of 0.5 give 0.25; a group that ignores its parents gives 0.5 and also drops what earlier
        // groups on this same element contributed.
        if (group->IgnoreParentGroups()) {
            state = {group->Alpha(), group->BlocksRaycasts()};
        } else {
            state.Alpha *= group->Alpha();
            state.Blocks = state.Blocks && group->BlocksRaycasts();
        }
    }
    return state;
}

bool IsRaycastTarget(const Element& e) {
    if (!e.MayHaveRole(ComponentRole::Graphic)) {
        return false;
    }
    for (size_t i = 0; i < e.ComponentCount(); ++i) {
        Component* c = e.ComponentAt(i);
        if (c->HasRole(ComponentRole::Graphic)) {
            auto* graphic = static_cast<Graphic*>(c);
            if (graphic->RaycastTarget() && graphic->ActiveAndEnabled()) {
                return true;
            }
        }
    }
    return false;
}

// Collects in the reverse of PaintTree's order: last child first and the element itself after its
// children, so what was painted on top comes first in the result.
void CollectHits(const Element& e, const Frame& parent, Vec2 parentPivot, GroupState groups, Vec2 point,
                 std::vector<Element*>& out) {
    if (!e.ActiveInHierarchy()) {
        return;
    }
    Frame f = Place(e, parent, parentPivot);
    // Nothing below an element lies outside its subtree bounds, so none of it can be hit.
    if (!WorldBounds(e, f).Contains(point)) {
        return;
    }
    // The state is a by-value parameter, so an element's groups reach its descendants but not its
    // siblings.
    groups = ApplyGroups(e, groups);
    bool inside = f.World.Contains(point);
    // An element that clips its children hides them outside its own rectangle, so a point out
    // there cannot reach them even if their bounds contain it.
    if (e.GetClipping() != Clipping::Children || inside) {
        for (size_t i = e.ChildCount(); i-- > 0;) {
            CollectHits(*e.Child(i), f, e.Pivot(), groups, point, out);
        }
    }
    // Blocks is tested after the children were visited, because a group further down may ignore
    // its parents and take input again.
    if (inside && groups.Blocks && IsRaycastTarget(e)) {
        out.push_back(const_cast<Element*>(&e));
    }
}

void PaintTree(const Element& e, const Frame& parent, Vec2 parentPivot, float opacity,
               PaintContext& context) {
    if (!e.ActiveInHierarchy()) {
        return;
    }
    Frame f = Place(e, parent, parentPivot);
    GroupState groups = ApplyGroups(e, {opacity, true});
    if (groups.Alpha <= 0) {
        return;
    }
    // A subtree wholly outside the clip (a list row scrolled away) is passed by whole.
    if (e.GetClipping() != Clipping::Children && !WorldBounds(e, f).Overlaps(context.Clip)) {
        return;
    }
    // The context is shared by the whole walk and children overwrite this value, so it is set anew
    // before an element's own graphics paint and need not be restored.
    context.Opacity = groups.Alpha;
    // The element's own rectangle may miss the clip while its children still overlap it, so this
    // skips just its graphics and not the subtree.
    if (e.MayHaveRole(ComponentRole::Graphic) && f.World.Overlaps(context.Clip)) {
        for (size_t i = 0; i < e.ComponentCount(); ++i) {
            const Component* c = e.ComponentAt(i);
            if (c->HasRole(ComponentRole::Graphic) && c->ActiveAndEnabled()) {
                static_cast<const Graphic*>(c)->Paint(context, f.World);
            }
        }
    }
    Rect savedClip = context.Clip;
    bool clips = e.GetClipping() == Clipping::Children;
    if (clips) {
        context.Clip = context.Clip.Intersect(f.World);
        // Nothing of the children can show. The clip is restored and the walk leaves before
        // PushClip, which keeps pushes and pops in pairs.
        if (context.Clip.Width <= 0 || context.Clip.Height <= 0) {
            context.Clip = savedClip;
            return;
        }
        context.List.PushClip(context.ToPixels(context.Clip));
    }
    for (size_t i = 0; i < e.ChildCount(); ++i) {
        PaintTree(*e.Child(i), f, e.Pivot(), groups.Alpha, context);
    }
    if (clips) {
        context.List.PopClip();
        context.Clip = savedClip;
    }
}

} // namespace

// Holds the tree lock for the lifetime of the object, so it is released on early returns and
// exceptions too. The const_cast lets const passes such as HitTest take the lock.
Canvas::TreeWalk::TreeWalk(const Canvas& canvas) : canvas_(const_cast<Canvas&>(canvas)) {
    canvas_.LockTree();
}

Canvas::TreeWalk::~TreeWalk() {
    canvas_.UnlockTree();
}

Canvas::Canvas(Options options) {
    Init(CurrentLoop(), options);
}

Canvas::Canvas() {
    Init(CurrentLoop(), Options{});
}

Canvas::Canvas(FrameLoop& loop, Options options) {
    Init(loop, options);
}

void Canvas::Init(FrameLoop& loop, Options options) {
    referenceWidth_ = options.ReferenceWidth;
    size_ = {options.ReferenceWidth, options.ReferenceHeight};
    // A scale of zero or less falls back to 1, since PixelToCanvas divides by it.
    scale_ = options.Scale > 0 ? options.Scale : 1;
    clearColor_ = options.ClearColor;
    router_ = std::make_unique<PointerRouter>(*this);
    // The three callbacks capture this, so the subscriptions must end before the canvas does; the
    // destructor resets them first.
    inputSub_ = loop.Subscribe(FramePhase::Input, [this] { ProcessInput(); });
    layoutSub_ = loop.Subscribe(FramePhase::Layout, [this] { UpdateLayout(); });
    drawSub_ = loop.Subscribe(FramePhase::Draw, [this] { DrawPhase(); });
    root_ = std::make_unique<Element>("Canvas");
    // The root has no parent to take a rectangle or an active state from. This flag and canvas_
    // make ParentRect use the canvas size and let RefreshActivation treat the root as active.
    root_->isCanvasRoot_ = true;
    root_->canvas_ = this;
    root_->SetAnchors({0, 0}, {1, 1});
    root_->SetSizeDelta({0, 0});
    // Without this call the root would stay inactive, and so would whatever is attached below it.
    root_->RefreshActivation();
}

Canvas::~Canvas() {
    inputSub_.Reset();
    layoutSub_.Reset();
    drawSub_.Reset();
    // The tree is torn down by hand while the other members still exist, because component
    // callbacks run during it and may reach the canvas through their element.
    root_.reset();
}

void Canvas::SetSize(Vec2 units) {
    if (size_ != units) {
        size_ = units;
        root_->GeometryChanged(true);
    }
}

void Canvas::SetScale(float pixelsPerUnit) {
    if (pixelsPerUnit > 0 && scale_ != pixelsPerUnit) {
        scale_ = pixelsPerUnit;
        // Texts measure at the pixel scale, so their sizes may change too.
        root_->GeometryChanged(true);
        visualDirty_ = true;
    }
}

// The width fixes the scale and the height follows. With a reference width of 360, an output of
// 720 x 1600 gives scale 2 and a canvas of 360 x 800. Sizes of zero or less are ignored, so the
// last valid fit stays.
void Canvas::FitPixels(int pixelWidth, int pixelHeight) {
    if (pixelWidth <= 0 || pixelHeight <= 0) {
        return;
    }
    float scale = float(pixelWidth) / referenceWidth_;
    SetScale(scale);
    SetSize({referenceWidth_, float(pixelHeight) / scale});
}

int Canvas::PixelWidth() const {
    // Rounded because DrawPhase compares this with the renderer's whole pixels; truncating a
    // product such as 999.9999 would make a fitted canvas look resized in each frame.
    return int(std::lround(size_.X * scale_));
}

int Canvas::PixelHeight() const {
    return int(std::lround(size_.Y * scale_));
}

void Canvas::SetRenderer(Renderer* renderer, PresentMode mode) {
    renderer_ = renderer;
    presentMode_ = mode;
    // A new renderer has not shown the current draw list yet, so one frame is due even if nothing
    // in the tree changed.
    presentNeeded_ = true;
    if (renderer_) {
        FitPixels(renderer_->PixelWidth(), renderer_->PixelHeight());
    }
}

void Canvas::SetClearColor(Color color) {
    if (clearColor_ != color) {
        clearColor_ = color;
        // The clear colour is not part of the draw list, so a new frame is enough and no repaint
        // is needed.
        presentNeeded_ = true;
    }
}

void Canvas::SetTextEngine(TextEngine* engine) {
    texts_ = engine;
    root_->GeometryChanged(true);
}

TextEngine& Canvas::Texts() {
    return texts_ ? *texts_ : TextEngine::Default();
}

// The flag keeps an element in the queue at most once until UpdateLayout takes it out. The entry
// is weak because the element may be destroyed before then.
void Canvas::MarkLayoutRoot(Element& element) {
    if (element.layoutQueued_) {
        return;
    }
    element.layoutQueued_ = true;
    layoutRoots_.push_back(element.Weak());
}

// Handles the queue in up to four rounds; what is still queued after that waits for the next call,
// so a layout that keeps dirtying itself cannot hang the frame.
void Canvas::UpdateLayout() {
    // Changes made by deferred tree edits are laid out in a second round of the same call.
    for (int round = 0; round < 4 && !layoutRoots_.empty(); ++round) {
        std::vector<WeakRef<Element>> roots;
        // Taking the list away first lets marks made from here on collect in a fresh one.
        roots.swap(layoutRoots_);
        std::vector<Element*> alive;
        for (auto& weak : roots) {
            if (Element* e = weak.Get()) {
                // Cleared before the activity test, so an element skipped as inactive can be
                // queued again later.
                e->layoutQueued_ = false;
                if (e->canvas_ == this && e->ActiveInHierarchy()) {
                    alive.push_back(e);
                }
            }
        }
        // Outer roots first; a root inside one already rebuilt needs nothing more.
        auto depth = [](const Element* e) {
            int d = 0;
            for (; e->Parent(); e = e->Parent()) {
                ++d;
            }
            return d;
        };
        std::sort(alive.begin(), alive.end(), [&](Element* a, Element* b) { return depth(a) < depth(b); });
        std::unordered_set<const Element*> done;
        {
            TreeWalk walk(*this);
            inLayout_ = true;
            for (Element* e : alive) {
                bool covered = false;
                for (const Element* a = e; a && !covered; a = a->Parent()) {
                    covered = done.count(a) > 0;
                }
                if (!covered) {
                    try {
                        LayoutRebuilder::Rebuild(*e);
                    } catch (const std::exception& ex) {
                        Log::Error(FailureText("Layout failed for " + e->Path() + ": ", ex));
                    }
                    // Recorded after a failure as well, so roots inside the failed one are not
                    // tried in this round.
                    done.insert(e);
                }
            }
            // Must be cleared before the walk's destructor runs the deferred changes, as
            // MarkLayoutDirty ignores marks while it is set. Their marks then feed the next round.
            inLayout_ = false;
        }
    }
}

bool Canvas::BuildDrawList() {
    if (!visualDirty_) {
        return false;
    }
    TreeWalk walk(*this);
    drawList_.Clear();
    PaintContext context{drawList_, *this, texts_, scale_, size_.Y, 1, {0, 0, size_.X, size_.Y}};
    PaintTree(*root_, CanvasFrame(size_), {0, 0}, 1, context);
    // Cleared before the walk ends, so marks made by deferred tree changes survive and cause a
    // rebuild in the next Draw phase.
    visualDirty_ = false;
    ++drawVersion_;
    presentNeeded_ = true;
    return true;
}

void Canvas::Render(Renderer& renderer) {
    renderer.BeginFrame(clearColor_);
    renderer.Draw(drawList_);
    renderer.EndFrame();
}

void Canvas::DrawPhase() {
    // The output may have been resized since the Layout phase, so the canvas is fitted and laid
    // out again before it is painted.
    if (renderer_ && (renderer_->PixelWidth() != PixelWidth() || renderer_->PixelHeight() != PixelHeight())) {
        FitPixels(renderer_->PixelWidth(), renderer_->PixelHeight());
        UpdateLayout();
    }
    BuildDrawList();
    if (renderer_ && (presentNeeded_ || presentMode_ == PresentMode::EveryFrame)) {
        Render(*renderer_);
        presentNeeded_ = false;
    }
}

std::vector<Element*> Canvas::HitTest(Vec2 point) const {
    std::vector<Element*> out;
    TreeWalk walk(*this);
    CollectHits(*root_, CanvasFrame(size_), {0, 0}, {}, point, out);
    return out;
}

Element* Canvas::HitTestTop(Vec2 point) const {
    std::vector<Element*> hits = HitTest(point);
    return hits.empty() ? nullptr : hits.front();
}

void Canvas::ProcessInput() {
    std::vector<InputEvent> events = input_.BeginFrame();
    router_->Route(events, input_);
}

PixelRect Canvas::ToPixels(const Rect& r) const {
    // The y axis flips, so the top edge becomes the pixel origin: at height 640 and scale 2, a
    // rectangle from y 600 to 640 starts at pixel row 0 and is 80 pixels tall.
    return {r.X * scale_, (size_.Y - r.YMax()) * scale_, r.Width * scale_, r.Height * scale_};
}

Vec2 Canvas::PixelToCanvas(float pixelX, float pixelY) const {
    return {pixelX / scale_, size_.Y - pixelY / scale_};
}

// Callers test TreeLocked first; a change queued while nothing is locked would wait until some
// later walk ends.
void Canvas::DeferTreeChange(std::function<void()> change) {
    deferred_.push_back(std::move(change));
}

void Canvas::LockTree() {
    ++treeLock_;
}

// Walks may nest, and the queue runs when the last one ends. The count is zero by then, so a
// change that calls SetParent again takes the direct path.
void Canvas::UnlockTree() {
    if (--treeLock_ > 0) {
        return;
    }
    while (!deferred_.empty()) {
        std::vector<std::function<void()>> changes;
        // A running change may queue more, so the list is swapped out before it is iterated and
        // the loop goes on until none are left.
        changes.swap(deferred_);
        for (auto& change : changes) {
            // One failing change must not drop the others, and an exception that left here would
            // escape TreeWalk's destructor and end the program.
            try {
                change();
            } catch (const std::exception& e) {
                Log::Error(FailureText("A queued tree change failed: ", e));
            }
        }
    }
}

PixelRect PaintContext::ToPixels(const Rect& r) const {
    return {r.X * Scale, (CanvasHeight - r.YMax()) * Scale, r.Width * Scale, r.Height * Scale};
}

} // namespace platform
