/*
 * Converts, blends and scans ARGB8888 texels. Colours are not premultiplied: Blend multiplies the
 * source by its alpha, working on two channels per 32-bit product, and the row functions give the
 * same result with shortcuts for common cases. BakeTexels turns RGBA bytes into such texels, and
 * FindInk reports which columns of each row hold anything to blend.
 */
#include "platform/gfx/paint/Argb.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform::paint {

namespace {

uint8_t Multiply(unsigned value, unsigned factor) {
    return uint8_t(value * factor / 255); // as SDL's own colour modulation rounds
}

// Both shortcuts give exactly what Blend would: alpha 255 leaves only the source, alpha 0 only the
// destination.
void BlendPixel(uint32_t src, uint32_t& dst) {
    const uint32_t a = src >> 24;
    if (a == 255) {
        dst = src;
    } else if (a != 0) {
        dst = Blend(src, dst);
    }
}

} // namespace

// 0.5 becomes 127.5 and rounds up to 128.
uint8_t ToByte(float value) {
    return uint8_t(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

Rgba8 ToRgba8(Color c) {
    return {ToByte(c.R), ToByte(c.G), ToByte(c.B), ToByte(c.A)};
}

uint32_t ToArgb(Rgba8 c) {
    return uint32_t(c.A) << 24 | uint32_t(c.R) << 16 | uint32_t(c.G) << 8 | uint32_t(c.B);
}

// Adding 128 and then a 256th of the sum replaces the division. A lane of 255 * 128 = 32640
// becomes 32768, then 32896, and shifts down to 128. The largest lane, 65025, grows only to 65407,
// so nothing carries into its neighbour.
uint32_t Div255Lanes(uint32_t x) {
    x += 0x00800080u;
    return ((x + ((x >> 8) & 0x00ff00ffu)) >> 8) & 0x00ff00ffu;
}

// The weights a and ia add up to 255, so each lane stays within the 255 * 255 that Div255Lanes
// accepts. White at alpha 128 over opaque black gives 128 in each colour channel and keeps alpha
// 255.
uint32_t Blend(uint32_t src, uint32_t dst) {
    const uint32_t a = src >> 24, ia = 255 - a;
    const uint32_t rb = Div255Lanes((src & 0x00ff00ffu) * a + (dst & 0x00ff00ffu) * ia);
    // Green in the low lane, alpha in the high one: alpha = (255 * a + dstA * ia) / 255.
    const uint32_t ga =
        Div255Lanes((((src >> 8) & 0xffu) | 0x00ff0000u) * a + ((dst >> 8) & 0x00ff00ffu) * ia);
    return ga << 8 | rb;
}

// Groups of four that are all transparent or all opaque (most of a glyph mask) are skipped or
// copied whole.
void BlendRow(const uint32_t* src, uint32_t* dst, int count) {
    // The alpha bytes of two texels read as one 64-bit word; both halves are alike, so the byte
    // order of the machine does not matter.
    constexpr uint64_t Alphas = 0xff000000ff000000ull;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        uint64_t p0, p1;
        // Copying through memcpy avoids assuming that the texels are aligned to 8 bytes.
        std::memcpy(&p0, src + i, 8);
        std::memcpy(&p1, src + i + 2, 8);
        // OR is zero only if all four alphas are 0; the AND below is full only if all four are
        // 255.
        if (((p0 | p1) & Alphas) == 0) {
            continue;
        }
        if ((p0 & p1 & Alphas) == Alphas) {
            std::memcpy(dst + i, src + i, 16);
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            BlendPixel(src[i + k], dst[i + k]);
        }
    }
    for (; i < count; ++i) {
        BlendPixel(src[i], dst[i]);
    }
}

// The alpha is multiplied as SDL's alpha modulation rounds.
void BlendRowFaded(const uint32_t* src, uint32_t* dst, int count, uint32_t alpha) {
    for (int i = 0; i < count; ++i) {
        // Truncates: alpha 200 faded by 128 gives 100.39, stored as 100.
        const uint32_t a = (src[i] >> 24) * alpha / 255;
        if (a != 0) {
            dst[i] = Blend((src[i] & 0x00ffffffu) | a << 24, dst[i]);
        }
    }
}

// Blend with the source's products taken out of the loop, since they are the same for each texel.
void BlendColourRow(uint32_t colour, uint32_t* dst, int count) {
    const uint32_t a = colour >> 24, ia = 255 - a;
    const uint32_t rb = (colour & 0x00ff00ffu) * a, ga = (((colour >> 8) & 0xffu) | 0x00ff0000u) * a;
    for (int i = 0; i < count; ++i) {
        const uint32_t d = dst[i];
        dst[i] =
            Div255Lanes(ga + ((d >> 8) & 0x00ff00ffu) * ia) << 8 | Div255Lanes(rb + (d & 0x00ff00ffu) * ia);
    }
}

bool BakeTexels(const uint8_t* pixels, int width, int height, int pitch, Rgba8 tint,
                std::vector<uint32_t>& out) {
    out.resize(size_t(width) * size_t(height));
    // Multiplying by 255 and dividing by 255 changes nothing, so a white tint can skip it.
    const bool white = tint.R == 255 && tint.G == 255 && tint.B == 255 && tint.A == 255;
    // Stays 255 only while each alpha has all bits set; a single 254 clears a bit for good. A
    // picture without texels therefore counts as opaque.
    unsigned alphaAll = 255;
    uint32_t* texel = out.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* p = pixels + size_t(y) * size_t(pitch);
        for (int x = 0; x < width; ++x, p += 4) {
            unsigned r = p[0], g = p[1], b = p[2], a = p[3];
            if (!white) {
                r = Multiply(r, tint.R);
                g = Multiply(g, tint.G);
                b = Multiply(b, tint.B);
                a = Multiply(a, tint.A);
            }
            alphaAll &= a;
            *texel++ = a << 24 | r << 16 | g << 8 | b;
        }
    }
    return alphaAll == 255;
}

std::vector<std::pair<int, int>> FindInk(const std::vector<uint32_t>& texels, int width, int height) {
    std::vector<std::pair<int, int>> ink(size_t(height), {0, 0});
    for (int y = 0; y < height; ++y) {
        const uint32_t* row = texels.data() + size_t(y) * size_t(width);
        // Transparent gaps between the ends stay in the range: with alpha only in columns 2 and 5
        // the result is {2, 6}. An empty row ends with both values at width.
        int first = 0, last = width;
        while (first < last && (row[first] & AlphaMask) == 0) {
            ++first;
        }
        while (last > first && (row[last - 1] & AlphaMask) == 0) {
            --last;
        }
        ink[size_t(y)] = {first, last};
    }
    return ink;
}

} // namespace platform::paint
