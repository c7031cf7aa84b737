/*
 * Keeps the finished lines of a text and turns them into pictures the first time Raster is called.
 * Raster renders the pieces with SDL_ttf as white surfaces, finds the bounds around them and
 * composites them into pictures of that size. Pieces without their own colour go into a mask, the
 * others into a coloured picture, and a shadow mask covers both. The result is kept in raster_, so
 * later calls return the same pictures.
 */
#include "platform/gfx/TextLayout.h"

#include "platform/core/FailureText.h"
#include "platform/core/Log.h"
#include "platform/gfx/Font.h"
#include "platform/gfx/Utf8.h"
#include "platform/gfx/sdl/SdlSupport.h"

#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// One rendered string waiting to be composited: a whole piece, or a single letter if the piece has
// letter spacing.
struct Glyphs {
    sdl::SurfacePtr Surface; // ARGB8888, white, alpha = coverage
    int X = 0, Y = 0;        // top-left in box pixels
    std::optional<Color> Colour;
};

// Testing bytes is enough, because no byte of a multi-byte UTF-8 character equals a space. Wider
// spaces such as U+2003 count as visible.
bool HasVisible(const std::string& text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c != ' '; });
}

// Returns null if rendering or conversion fails. The conversion matters because Composite reads
// 32-bit pixels with alpha in the top byte.
sdl::SurfacePtr Render(const Font& font, const std::string& text) {
    sdl::SurfacePtr surface(
        TTF_RenderUTF8_Blended(font.Handle(), text.c_str(), SDL_Color{255, 255, 255, 255}));
    if (surface && surface->format->format != SDL_PIXELFORMAT_ARGB8888) {
        surface.reset(SDL_ConvertSurfaceFormat(surface.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    }
    return surface;
}

// Source-over of white coverage (alpha only) or of a colour with coverage, straight alpha.
void Composite(Picture& target, const Glyphs& glyphs, int originX, int originY, const Color* colour) {
    const SDL_Surface* s = glyphs.Surface.get();
    const uint8_t r = colour ? uint8_t(std::lround(std::clamp(colour->R, 0.0f, 1.0f) * 255)) : 255;
    const uint8_t g = colour ? uint8_t(std::lround(std::clamp(colour->G, 0.0f, 1.0f) * 255)) : 255;
    const uint8_t b = colour ? uint8_t(std::lround(std::clamp(colour->B, 0.0f, 1.0f) * 255)) : 255;
    const float alpha = colour ? std::clamp(colour->A, 0.0f, 1.0f) : 1.0f;
    for (int y = 0; y < s->h; ++y) {
        // Moves from box pixels to the picture, whose top-left lies at the origin; what falls
        // outside the target is skipped.
        const int ty = glyphs.Y - originY + y;
        if (ty < 0 || ty >= target.Height()) {
            continue;
        }
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + size_t(y) * s->pitch);
        uint8_t* out = target.RowData(ty);
        for (int x = 0; x < s->w; ++x) {
            const int tx = glyphs.X - originX + x;
            if (tx < 0 || tx >= target.Width()) {
                continue;
            }
            // Skipping zero coverage also keeps oa above 0 for the division in mix.
            const float sa = float(row[x] >> 24) / 255.0f * alpha;
            if (sa <= 0) {
                continue;
            }
            uint8_t* p = out + size_t(tx) * 4;
            const float da = float(p[3]) / 255.0f;
            // Straight alpha needs the mixed colour divided by the resulting alpha. Value 255 at
            // alpha 0.5 over value 0 at alpha 0.5 gives oa 0.75 and 255 * 0.5 / 0.75 = 170.
            const float oa = sa + da * (1 - sa);
            auto mix = [&](uint8_t src, uint8_t dst) {
                return uint8_t(std::lround((float(src) * sa + float(dst) * da * (1 - sa)) / oa));
            };
            p[0] = mix(r, p[0]);
            p[1] = mix(g, p[1]);
            p[2] = mix(b, p[2]);
            p[3] = uint8_t(std::lround(oa * 255));
        }
    }
}

} // namespace

TextLayout::TextLayout(std::vector<TextLine> lines, float boxPixelWidth, float boxPixelHeight,
                       float pixelScale, std::shared_ptr<FontLibrary> fonts, std::string family)
    : lines_(std::move(lines)), boxWidth_(boxPixelWidth), boxHeight_(boxPixelHeight), scale_(pixelScale),
      fonts_(std::move(fonts)), family_(std::move(family)) {
    for (const auto& line : lines_) {
        contentWidth_ = std::max(contentWidth_, line.Width);
        contentHeight_ += line.Height;
    }
}

bool TextLayout::HasInk() const {
    for (const auto& line : lines_) {
        for (const auto& piece : line.Pieces) {
            if (HasVisible(piece.Text)) {
                return true;
            }
        }
    }
    return false;
}

const TextRaster& TextLayout::Raster() const {
    if (raster_) {
        return *raster_;
    }
    // Set before any rendering, so a text without ink, or one whose rendering failed, keeps this
    // result and is not tried again.
    raster_ = std::make_unique<TextRaster>();
    std::vector<Glyphs> glyphs;
    try {
        for (const auto& line : lines_) {
            for (const auto& piece : line.Pieces) {
                if (!HasVisible(piece.Text)) {
                    continue;
                }
                auto font = fonts_->Get(family_, piece.Style.Bold, piece.Style.Italic, piece.PixelSize);
                // The rendered surface has its baseline one ascent below its top: baseline 24 and
                // ascent 16 put the top at 8.
                const int top = int(std::lround(piece.Baseline)) - font->Ascent();
                auto add = [&](const std::string& text, float x) {
                    auto surface = Render(*font, text);
                    if (surface) {
                        glyphs.push_back({std::move(surface), int(std::lround(x)), top, piece.Style.Colour});
                    }
                };
                if (piece.LetterSpacing == 0) {
                    add(piece.Text, piece.X);
                    continue;
                }
                // Spaced letters are set one by one.
                float x = piece.X;
                // Has to advance exactly as Setter::Measure does, or the letters would drift from
                // the measured width. x keeps its fraction and only the drawn position is rounded,
                // so steps of 10.4 land at 0, 10, 21 and 31.
                for (size_t at = 0; at < piece.Text.size();) {
                    const char32_t c = utf8::Next(piece.Text, at);
                    if (c != U' ') {
                        std::string letter;
                        utf8::Append(letter, c);
                        add(letter, x);
                    }
                    x += float(font->Advance(c)) + piece.LetterSpacing;
                }
            }
        }
    } catch (const std::exception& e) {
        // Glyphs rendered before the exception are still composited below; only the rest of the
        // text is missing.
        Log::Warning(FailureText("TextLayout: glyphs not drawn: ", e));
    }
    if (glyphs.empty()) {
        return *raster_;
    }
    // The bounds can begin at negative coordinates when the text overflows its box, so the origin
    // is stored with the pictures.
    int x0 = INT32_MAX, y0 = INT32_MAX, x1 = INT32_MIN, y1 = INT32_MIN;
    bool anyColoured = false;
    for (const auto& g : glyphs) {
        x0 = std::min(x0, g.X);
        y0 = std::min(y0, g.Y);
        x1 = std::max(x1, g.X + g.Surface->w);
        y1 = std::max(y1, g.Y + g.Surface->h);
        anyColoured = anyColoured || g.Colour.has_value();
    }
    // The pictures share one size and therefore one origin.
    auto mask = std::make_shared<Picture>(x1 - x0, y1 - y0);
    std::shared_ptr<Picture> coloured = anyColoured ? std::make_shared<Picture>(x1 - x0, y1 - y0) : nullptr;
    std::shared_ptr<Picture> shadow = anyColoured ? std::make_shared<Picture>(x1 - x0, y1 - y0) : nullptr;
    for (const auto& g : glyphs) {
        if (g.Colour) {
            Composite(*coloured, g, x0, y0, &*g.Colour);
        } else {
            Composite(*mask, g, x0, y0, nullptr);
        }
        // The shadow mask takes each glyph in white, whichever picture it went into above.
        if (shadow) {
            Composite(*shadow, g, x0, y0, nullptr);
        }
    }
    raster_->Mask = mask;
    raster_->Coloured = coloured;
    // With no coloured pieces the mask already holds the whole text and serves as the shadow mask
    // too.
    raster_->ShadowMask = shadow ? PicturePtr(shadow) : PicturePtr(mask);
    raster_->OriginX = float(x0);
    raster_->OriginY = float(y0);
    return *raster_;
}

} // namespace platform
