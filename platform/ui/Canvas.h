#pragma once

#include "platform/core/Color.h"
#include "platform/core/FrameLoop.h"
#include "platform/gfx/DrawList.h"
#include "platform/ui/Element.h"
#include "platform/ui/Input.h"
#include "platform/ui/Vec2.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class Renderer;
class TextEngine;
class PointerRouter;

enum class PresentMode {
    WhenChanged, // the renderer is called only in frames whose draw list changed
    EveryFrame,
};

// The root of a UI tree on one output. It owns the root element (which spans the canvas), maps
// layout units to pixels (pixels = units × Scale), reads input and routes it to the elements
// under the pointer, runs the layout of dirty elements in the Layout phase and builds a draw
// list in the Draw phase: only when something changed, so idle frames cost next to nothing.
class Canvas {
public:
    struct Options {
        float ReferenceWidth = 360;  // layout units
        float ReferenceHeight = 640; // layout units
        float Scale = 1;             // output pixels per layout unit
        Color ClearColor = Color::White();
    };

    // On the current platform's frame loop (throws platform::Failure without one).
    explicit Canvas(Options options);
    Canvas();
    Canvas(FrameLoop& loop, Options options);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // The root element: anchored to fill the canvas, pivot at the centre.
    Element& Root() { return *root_; }
    const Element& Root() const { return *root_; }

    // Size in layout units and the pixel scale.
    Vec2 Size() const { return size_; }
    float Scale() const { return scale_; }
    void SetSize(Vec2 units);
    void SetScale(float pixelsPerUnit);
    // Follows an output of the given pixels the way the renderer maps it: the canvas is
    // ReferenceWidth units wide and as tall as the pixels allow at that scale.
    void FitPixels(int pixelWidth, int pixelHeight);
    int PixelWidth() const;
    int PixelHeight() const;

    // Output. With a renderer set, the Draw phase renders the draw list on it (see PresentMode).
    void SetRenderer(Renderer* renderer, PresentMode mode = PresentMode::WhenChanged);
    Renderer* GetRenderer() const { return renderer_; }
    void SetClearColor(Color color);
    Color ClearColor() const { return clearColor_; }
    // The text engine texts measure and lay out with; TextEngine::Default() unless set.
    void SetTextEngine(TextEngine* engine);
    TextEngine& Texts();

    // Runs the layout of everything marked dirty now (also done in every Layout phase).
    void UpdateLayout();
    // Rebuilds the draw list when anything visible changed; true when it rebuilt.
    bool BuildDrawList();
    const DrawList& GetDrawList() const { return drawList_; }
    // Grows by one at every rebuild of the draw list.
    std::uint64_t DrawListVersion() const { return drawVersion_; }
    // Draws the current draw list as one frame on a renderer (clear, draw, end).
    void Render(Renderer& renderer);
    bool VisualDirty() const { return visualDirty_; }
    bool LayoutDirty() const { return !layoutRoots_.empty(); }

    // Elements under a point (canvas units), topmost first. Only raycast-target graphics are hit;
    // inactive elements, elements clipped away at the point and subtrees of opacity groups that
    // do not receive input are skipped.
    std::vector<Element*> HitTest(Vec2 point) const;
    Element* HitTestTop(Vec2 point) const;

    Input& GetInput() { return input_; }
    // Movement (layout units) beyond which a press becomes a drag and no click follows.
    void SetDragThreshold(float units) { dragThreshold_ = units; }
    float DragThreshold() const { return dragThreshold_; }
    // Processes the input of a frame: state update and event routing (the Input phase calls it).
    void ProcessInput();

    // Conversions between canvas units (y up) and output pixels (y down).
    PixelRect ToPixels(const Rect& canvasRect) const;
    Vec2 PixelToCanvas(float pixelX, float pixelY) const;

    // True while a pass walks the tree; tree changes then wait until it ends.
    bool TreeLocked() const { return treeLock_ > 0; }

private:
    friend class Element;
    friend class LayoutRebuilder;

    void Init(FrameLoop& loop, Options options);
    void MarkVisualDirty() { visualDirty_ = true; }
    void MarkLayoutRoot(Element& element);
    void DeferTreeChange(std::function<void()> change);
    void LockTree();
    void UnlockTree();
    void DrawPhase();

    class TreeWalk {
    public:
        explicit TreeWalk(const Canvas& canvas);
        ~TreeWalk();

    private:
        Canvas& canvas_;
    };

    Vec2 size_{360, 640};
    float scale_ = 1;
    float referenceWidth_ = 360;
    Color clearColor_ = Color::White();
    Renderer* renderer_ = nullptr;
    PresentMode presentMode_ = PresentMode::WhenChanged;
    TextEngine* texts_ = nullptr;
    DrawList drawList_;
    std::uint64_t drawVersion_ = 0;
    bool visualDirty_ = true;
    bool presentNeeded_ = true;
    std::vector<WeakRef<Element>> layoutRoots_;
    bool inLayout_ = false;
    int treeLock_ = 0;
    std::vector<std::function<void()>> deferred_;
    Input input_;
    float dragThreshold_ = 5;
    std::unique_ptr<PointerRouter> router_;
    FrameLoop::Subscription inputSub_, layoutSub_, drawSub_;
    std::unique_ptr<Element> root_;
};

} // namespace platform
