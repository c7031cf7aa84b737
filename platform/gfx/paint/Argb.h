#pragma once

// Internal to platform/gfx: ARGB8888 texel arithmetic for drawing into the headless output.
// Blending is SDL's BLEND mode done exactly: colour = src * a + dst * (1 - a),
// alpha = a + dst alpha * (1 - a), rounded; tint and alpha modulation truncate as SDL's do.

#include "platform/core/Color.h"
#include "platform/gfx/Picture.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace platform::paint {

constexpr uint32_t AlphaMask = 0xff000000u;

// A colour channel from 0..1 to 0..255, rounded; outside values are clamped.
uint8_t ToByte(float value);
Rgba8 ToRgba8(Color c);
uint32_t ToArgb(Rgba8 c);

// x / 255 rounded, in each of the two 16-bit lanes of x (each lane at most 255 * 255).
uint32_t Div255Lanes(uint32_t x);
// src over dst.
uint32_t Blend(uint32_t src, uint32_t dst);
// Each texel of src over dst.
void BlendRow(const uint32_t* src, uint32_t* dst, int count);
// Each texel of src, its alpha first multiplied by alpha (below 255), over dst.
void BlendRowFaded(const uint32_t* src, uint32_t* dst, int count, uint32_t alpha);
// One colour over each texel of dst.
void BlendColourRow(uint32_t colour, uint32_t* dst, int count);

// Converts RGBA bytes (rows pitch bytes apart) to ARGB8888 texels multiplied by tint; returns
// whether all are opaque.
bool BakeTexels(const uint8_t* pixels, int width, int height, int pitch, Rgba8 tint,
                std::vector<uint32_t>& out);
// The first and one past the last column with any alpha of each row (equal for an empty row).
std::vector<std::pair<int, int>> FindInk(const std::vector<uint32_t>& texels, int width, int height);

} // namespace platform::paint
