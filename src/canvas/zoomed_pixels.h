#pragma once

#include <cstddef>
#include <cstdint>

#include "canvas/canvas_view.h"

namespace vorlim {

// A block of 32-bit pixels of four 8-bit channels each, rows `stride` pixels apart. Every
// channel is treated alike, so the channel order is the caller's (a toolkit's native one).
struct PixelWords {
    const std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

struct MutablePixelWords {
    std::uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
    std::ptrdiff_t stride = 0;
};

// Fills `out` with the pixels `zoomedRect` covers when `canvas` is shown at `zoom`, out's
// top-left being the rect's top-left. Magnified, each canvas pixel becomes a sharp square
// (nearest neighbour); reduced, each screen pixel is the average of the canvas area it covers,
// weighted by how much of each canvas pixel lies in it, so thin lines fade evenly instead of
// flickering in and out. At the edge only the canvas part of a screen pixel counts. Pixels of
// `out` outside the zoomed canvas are left as they are. Zooms are those of kZoomSteps (a
// reduction's denominator is at most 16).
void showZoomed(const PixelWords& canvas, Zoom zoom, const PixelRect& zoomedRect,
                const MutablePixelWords& out);

}  // namespace vorlim
