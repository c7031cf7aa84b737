#pragma once

#include "platform/gfx/Picture.h"
#include "platform/gfx/RichText.h"
#include "platform/gfx/TextStyle.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

class FontLibrary;

// A piece of one line set in one style. Positions in pixels relative to the layout box's
// top-left corner, y down.
struct TextPiece {
    std::string Text;
    TextRunStyle Style;
    int PixelSize = 0; // font pixel size used
    float X = 0;       // left edge of the piece
    float Baseline = 0;
    float Width = 0;
    float LetterSpacing = 0; // extra pixels after every character
};

struct TextLine {
    float Top = 0;    // pixels from the box top
    float Height = 0; // line pitch in pixels (line skip × line spacing)
    float Width = 0;  // advance width of the line's content
    std::vector<TextPiece> Pieces;
};

// Rasterised glyphs of a layout, made on first use and kept with it. Mask holds the runs that
// take the text colour (white, alpha = coverage); Coloured the runs with their own <color>
// (null when there are none); ShadowMask all glyphs in white (the same picture as Mask when
// there is no Coloured). The pictures are placed at (OriginX, OriginY) pixels in the box.
struct TextRaster {
    PicturePtr Mask;
    PicturePtr Coloured;
    PicturePtr ShadowMask;
    float OriginX = 0, OriginY = 0;
};

// A text set into lines for a box, at a pixel scale: immutable once made (see TextEngine).
// Pixel figures are output pixels; the Preferred* figures are layout units (pixels / scale).
class TextLayout {
public:
    // Made by TextEngine; lines are positioned already.
    TextLayout(std::vector<TextLine> lines, float boxPixelWidth, float boxPixelHeight, float pixelScale,
               std::shared_ptr<FontLibrary> fonts, std::string family);

    const std::vector<TextLine>& Lines() const { return lines_; }
    int LineCount() const { return int(lines_.size()); }
    float PixelScale() const { return scale_; }
    float BoxPixelWidth() const { return boxWidth_; }
    float BoxPixelHeight() const { return boxHeight_; }

    // Size of the content: the widest line and the sum of line pitches, in pixels.
    float ContentPixelWidth() const { return contentWidth_; }
    float ContentPixelHeight() const { return contentHeight_; }

    // The same in layout units: what a text element reports as its preferred size.
    float PreferredWidth() const { return contentWidth_ / scale_; }
    float PreferredHeight() const { return contentHeight_ / scale_; }

    // Whether any line holds visible glyphs.
    bool HasInk() const;

    // Glyph pictures; the first call rasterises (main thread).
    const TextRaster& Raster() const;

private:
    std::vector<TextLine> lines_;
    float boxWidth_, boxHeight_, scale_;
    float contentWidth_ = 0, contentHeight_ = 0;
    std::shared_ptr<FontLibrary> fonts_;
    std::string family_;
    mutable std::unique_ptr<TextRaster> raster_;
};

} // namespace platform
