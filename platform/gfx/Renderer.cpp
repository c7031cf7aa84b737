/*
 * Derives the layout canvas from the output size and saves rendered pixels as PNG. An output of
 * 1080 x 1920 gives scale 3 and height 640; a zero width uses scale 1, so the height division
 * stays defined.
 */
#include "platform/gfx/Renderer.h"

#include "platform/gfx/PictureEncoder.h"

#include <algorithm>

namespace platform {

CanvasMetrics CanvasMetrics::ForPixels(int pixelWidth, int pixelHeight) {
    CanvasMetrics metrics;
    metrics.PixelWidth = std::max(pixelWidth, 0);
    metrics.PixelHeight = std::max(pixelHeight, 0);
    metrics.Scale = metrics.PixelWidth > 0 ? float(metrics.PixelWidth) / ReferenceCanvasWidth : 1.0f;
    metrics.Width = ReferenceCanvasWidth;
    metrics.Height = float(metrics.PixelHeight) / metrics.Scale;
    return metrics;
}

void Renderer::SavePng(const std::filesystem::path& path) {
    PictureEncoder::SavePng(*ReadPixels(), path);
}

} // namespace platform
