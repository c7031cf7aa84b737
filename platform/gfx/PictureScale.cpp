/*
 * Resizes and crops RGBA pictures and works out target sizes for them. Scaling first computes, per
 * axis, which old pixels each new one covers and with what weight, then combines the column and
 * row weights while summing one output row at a time. The size helpers do arithmetic alone and
 * touch no pixels.
 */
#include "platform/gfx/PictureScale.h"

#include "platform/core/Failure.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// For each new column (or row): the old ones it covers and how much of each.
struct Span {
    int First = 0;
    std::vector<float> Weights;
};

// Splits from old pixels evenly over to new ones; the weights of a span add up to about 1. From 5
// to 2 the scale is 2.5: the first span starts at 0 with weights 0.4, 0.4, 0.2 and the second at 2
// with 0.2, 0.4, 0.4, so old pixel 2 is shared.
std::vector<Span> Spans(int from, int to) {
    std::vector<Span> spans(static_cast<size_t>(to));
    const double scale = double(from) / double(to);
    for (int i = 0; i < to; ++i) {
        const double start = i * scale, end = (i + 1) * scale;
        Span& span = spans[size_t(i)];
        span.First = int(std::floor(start));
        // The bound on from keeps a rounding error in end from reaching past the last old pixel.
        for (int j = span.First; j < from && j < end; ++j) {
            const double covered = std::min(end, double(j + 1)) - std::max(start, double(j));
            span.Weights.push_back(float(covered / scale));
        }
    }
    return spans;
}

} // namespace

MutablePicturePtr ScaleDown(const Picture& picture, int width, int height) {
    if (width < 1 || height < 1 || width > picture.Width() || height > picture.Height()) {
        throw Failure("ScaleDown: " + std::to_string(width) + " x " + std::to_string(height) +
                      " is not a smaller size of " + std::to_string(picture.Width()) + " x " +
                      std::to_string(picture.Height()));
    }
    const std::vector<Span> columns = Spans(picture.Width(), width);
    const std::vector<Span> rows = Spans(picture.Height(), height);
    auto result = std::make_shared<Picture>(width, height);
    // Colour is averaged weighted by alpha, so transparent pixels lend no colour to their neighbours.
    std::vector<float> line(size_t(width) * 4);
    for (int y = 0; y < height; ++y) {
        // The sums are reused for every output row, so they must start at zero.
        std::fill(line.begin(), line.end(), 0.0f);
        const Span& rowSpan = rows[size_t(y)];
        for (size_t r = 0; r < rowSpan.Weights.size(); ++r) {
            const uint8_t* in = picture.RowData(rowSpan.First + int(r));
            const float rowWeight = rowSpan.Weights[r];
            for (int x = 0; x < width; ++x) {
                const Span& columnSpan = columns[size_t(x)];
                float* out = &line[size_t(x) * 4];
                for (size_t c = 0; c < columnSpan.Weights.size(); ++c) {
                    const uint8_t* pixel = in + size_t(columnSpan.First + int(c)) * 4;
                    const float weight = rowWeight * columnSpan.Weights[c];
                    const float alpha = pixel[3] * weight;
                    out[0] += pixel[0] * alpha;
                    out[1] += pixel[1] * alpha;
                    out[2] += pixel[2] * alpha;
                    out[3] += alpha;
                }
            }
        }
        uint8_t* target = result->RowData(y);
        for (int x = 0; x < width; ++x) {
            const float* sum = &line[size_t(x) * 4];
            const float alpha = sum[3];
            for (int c = 0; c < 3; ++c) {
                // Dividing by the summed alpha undoes the weighting. An opaque red and a clear
                // pixel of equal weight give alpha 127.5 and red 255, stored as 128 and 255. With
                // no alpha at all the colour is 0, which avoids dividing by zero.
                target[x * 4 + c] = alpha > 0 ? uint8_t(std::clamp(sum[c] / alpha + 0.5f, 0.0f, 255.0f)) : 0;
            }
            target[x * 4 + 3] = uint8_t(std::clamp(alpha + 0.5f, 0.0f, 255.0f));
        }
    }
    return result;
}

FitSize FitWithin(int width, int height, int maxSide) {
    const int longer = std::max(width, height);
    if (longer <= maxSide) {
        return {width, height};
    }
    const double scale = double(maxSide) / double(longer);
    // A very thin picture keeps at least one pixel: 4000 x 10 within 100 becomes 100 x 1.
    return {std::max(1, int(std::lround(width * scale))), std::max(1, int(std::lround(height * scale)))};
}

MutablePicturePtr CropCenterSquare(const Picture& picture) {
    const int side = std::min(picture.Width(), picture.Height());
    const int left = (picture.Width() - side) / 2, top = (picture.Height() - side) / 2;
    auto result = std::make_shared<Picture>(side, side);
    for (int y = 0; y < side; ++y) {
        std::copy_n(picture.RowData(top + y) + size_t(left) * 4, size_t(side) * 4, result->RowData(y));
    }
    return result;
}

PictureSize CoverSize(PictureSize picture, PictureSize cover) {
    if (picture.Width <= 0 || picture.Height <= 0 || (cover.Width <= 0 && cover.Height <= 0)) {
        return picture;
    }
    const double sx = cover.Width > 0 ? double(cover.Width) / picture.Width : 0;
    const double sy = cover.Height > 0 ? double(cover.Height) / picture.Height : 0;
    // The larger factor makes both sides cover, and rounding up keeps them from falling short: 401
    // x 200 over 100 x 100 uses 0.5 and gives 201 x 100.
    const double s = std::max(sx, sy);
    if (s >= 1) {
        return picture;
    }
    return {std::max(1, int(std::ceil(picture.Width * s))), std::max(1, int(std::ceil(picture.Height * s)))};
}

} // namespace platform
