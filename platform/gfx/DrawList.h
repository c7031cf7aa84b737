#pragma once

#include "platform/core/Color.h"
#include "platform/gfx/Picture.h"

#include <memory>
#include <variant>
#include <vector>

namespace platform {

class TextLayout;

// A rectangle in canvas pixels. The draw list's space: origin at the top-left corner of the
// output, x to the right, y DOWN, one unit per output pixel. (The UI's world space has y up in
// layout units; the UI converts with the canvas scale before it draws.)
struct PixelRect {
    float X = 0, Y = 0, Width = 0, Height = 0;

    float Right() const { return X + Width; }
    float Bottom() const { return Y + Height; }
    bool Empty() const { return Width <= 0 || Height <= 0; }
    bool operator==(const PixelRect&) const = default;
};

// Edges of a 9-slice picture, in picture pixels.
struct SliceBorder {
    float Left = 0, Top = 0, Right = 0, Bottom = 0;
    bool Empty() const { return Left <= 0 && Top <= 0 && Right <= 0 && Bottom <= 0; }
};

// How much of a picture is shown, for progress bars and radial timers.
enum class PictureFill {
    Whole,      // the whole quad
    Horizontal, // the left FillAmount of the quad (source cropped alike)
    Radial360,  // a pie of FillAmount * 360 degrees around the centre, clockwise from the top
};

// A filled rectangle, optionally with anti-aliased rounded corners (radius in pixels).
struct DrawRectCommand {
    PixelRect Rect;
    Color Fill = Color::White();
    float CornerRadius = 0;
};

// A picture drawn onto Dest. Source is in picture pixels (y down from the picture's top row);
// an empty Source means the whole picture. Tint multiplies every pixel (alpha included).
// Slice, when set, keeps the border unstretched, scaled by SliceScale (dest pixels per picture
// pixel); Fill applies to unsliced pictures only.
struct DrawPictureCommand {
    PicturePtr Picture;
    PixelRect Dest;
    PixelRect Source;
    Color Tint = Color::White();
    PictureFill Fill = PictureFill::Whole;
    float FillAmount = 1;
    SliceBorder Slice;
    float SliceScale = 1;
};

// A text block laid out by TextLayout (which was laid out at this output's pixel scale). Origin
// is the top-left corner of the layout box, in pixels. Runs without their own <color> take
// Color; runs with one keep it, with their alpha multiplied by Color.A. Opacity multiplies
// everything (shadow included). The shadow, when its alpha is above 0, is drawn first at
// ShadowOffset pixels (y down), in ShadowColor.
struct DrawTextCommand {
    std::shared_ptr<const TextLayout> Layout;
    float X = 0, Y = 0;
    Color TextColor = Color::Black();
    float Opacity = 1;
    Color ShadowColor = Color::Clear();
    float ShadowOffsetX = 0, ShadowOffsetY = 0;
};

// Restricts drawing to Rect intersected with the enclosing clip, until the matching pop.
struct PushClipCommand {
    PixelRect Rect;
};
struct PopClipCommand {};

using DrawCommand =
    std::variant<DrawRectCommand, DrawPictureCommand, DrawTextCommand, PushClipCommand, PopClipCommand>;

// The commands of one frame, in painting order (later ones over earlier ones). Built by the UI,
// consumed by a Renderer. Pushes and pops must balance; the renderer drops unbalanced pops and
// closes clips left open at the end.
class DrawList {
public:
    void AddRect(const PixelRect& rect, Color fill, float cornerRadius = 0);
    void AddPicture(DrawPictureCommand command);
    // Shorthand for a whole, unsliced picture.
    void AddPicture(PicturePtr picture, const PixelRect& dest, Color tint = Color::White());
    void AddText(DrawTextCommand command);
    void PushClip(const PixelRect& rect);
    void PopClip();

    void Clear() { commands_.clear(); }
    bool Empty() const { return commands_.empty(); }
    const std::vector<DrawCommand>& Commands() const { return commands_; }

private:
    std::vector<DrawCommand> commands_;
};

} // namespace platform
