#include "export/sheet_compose.h"

#include <algorithm>

#include "base/parallel_work.h"
#include "base/worker_threads.h"
#include "image/image_ops.h"

namespace vorlim {

namespace {

constexpr int kBandRows = 32;

struct Tile {
    Image image;
    int left = 0;  // where it goes in the sheet
    int top = 0;
};

// The part inside `bounds` of the frame's region as it lies in the sheet, grown by `extrude` on
// every side: each pixel is taken from the nearest pixel of the (turned) region. Only the
// visible part is made, so a large extrusion or a frame far off the sheet costs no memory.
std::optional<Tile> frameTile(const AtlasFrame& frame, const Image& source,
                              RotationDirection rotation, int extrude, const PixelRect& bounds) {
    const int ownWidth = static_cast<int>(frame.rotated ? frame.height : frame.width);
    const int ownHeight = static_cast<int>(frame.rotated ? frame.width : frame.height);
    const int left = static_cast<int>(frame.offsetX);
    const int top = static_cast<int>(frame.offsetY);
    if (ownWidth <= 0 || ownHeight <= 0 || left < 0 || top < 0 || left + ownWidth > source.width ||
        top + ownHeight > source.height) {
        return std::nullopt;
    }
    const long long width = frame.width;
    const long long height = frame.height;
    const long long x0 = std::max<long long>(frame.x - extrude, bounds.left);
    const long long y0 = std::max<long long>(frame.y - extrude, bounds.top);
    const long long x1 = std::min<long long>(frame.x + width + extrude, bounds.right());
    const long long y1 = std::min<long long>(frame.y + height + extrude, bounds.bottom());
    if (x1 <= x0 || y1 <= y0) return std::nullopt;
    std::optional<Image> image =
        Image::create(static_cast<int>(x1 - x0), static_cast<int>(y1 - y0));
    if (!image) return std::nullopt;
    for (long long y = y0; y < y1; ++y) {
        const int dy = static_cast<int>(std::clamp(y - frame.y, 0LL, height - 1));
        for (long long x = x0; x < x1; ++x) {
            const int dx = static_cast<int>(std::clamp(x - frame.x, 0LL, width - 1));
            int sx = dx;
            int sy = dy;
            if (frame.rotated && rotation == RotationDirection::Clockwise) {
                sx = dy;
                sy = ownHeight - 1 - dx;
            } else if (frame.rotated) {
                sx = ownWidth - 1 - dy;
                sy = dx;
            }
            image->setPixel(static_cast<int>(x - x0), static_cast<int>(y - y0),
                            source.pixel(left + sx, top + sy));
        }
    }
    return Tile{std::move(*image), static_cast<int>(x0), static_cast<int>(y0)};
}

}  // namespace

std::optional<Image> composeSheet(const AtlasData& data, std::size_t sheet,
                                  const std::vector<const Image*>& sources, int extrude) {
    const AtlasSheet& size = data.sheets.at(sheet);
    std::optional<Image> image =
        Image::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!image) return std::nullopt;
    prepareForDrawing(*image);
    // Each row band takes the frames in order and makes only its part of each, so every pixel
    // sees the same blends in the same order; the bands write disjoint rows.
    auto drawBand = [&](const PixelRect& band) {
        for (std::size_t i = 0; i < data.frames.size(); ++i) {
            const AtlasFrame& frame = data.frames[i];
            if (frame.sheet != sheet || frame.aliasOf || !sources[i]) continue;
            const Image& source = *sources[i];
            // The common case, a whole image as it is, is blended straight from its pixels.
            if (!frame.trimmed && !frame.rotated && extrude == 0 && frame.width == source.width &&
                frame.height == source.height) {
                blendImage(*image, source, static_cast<int>(frame.x), static_cast<int>(frame.y),
                           BlendRule::SourceOver, band);
                continue;
            }
            if (const std::optional<Tile> tile =
                    frameTile(frame, source, data.rotation, extrude, band)) {
                blendImage(*image, tile->image, tile->left, tile->top, BlendRule::SourceOver, band);
            }
        }
    };
    const PixelRect bounds = boundsOf(*image);
    if (workerThreads() == 1) {
        drawBand(bounds);
        return image;
    }
    const auto bands = static_cast<std::size_t>((bounds.height + kBandRows - 1) / kBandRows);
    parallelForEach(bands, [&](std::size_t band) {
        const int top = static_cast<int>(band) * kBandRows;
        drawBand({0, top, bounds.width, std::min(kBandRows, bounds.height - top)});
    });
    return image;
}

void premultiplyAlpha(Image& image) {
    for (std::size_t i = 0; i + 3 < image.pixels.size(); i += 4) {
        const unsigned a = image.pixels[i + 3];
        for (std::size_t c = 0; c < 3; ++c) {
            image.pixels[i + c] =
                static_cast<std::uint8_t>((image.pixels[i + c] * a + 127u) / 255u);
        }
    }
}

}  // namespace vorlim
