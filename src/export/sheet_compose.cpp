#include "export/sheet_compose.h"

#include <algorithm>

#include "document/imaging/image_ops.h"

namespace vorlim {

namespace {

// The frame's region as it lies in the sheet, grown by `extrude` on every side: each pixel is
// taken from the nearest pixel of the (turned) region.
std::optional<Image> frameTile(const AtlasFrame& frame, const Image& source,
                               RotationDirection rotation, int extrude) {
    const int ownWidth = static_cast<int>(frame.rotated ? frame.height : frame.width);
    const int ownHeight = static_cast<int>(frame.rotated ? frame.width : frame.height);
    const int left = static_cast<int>(frame.offsetX);
    const int top = static_cast<int>(frame.offsetY);
    if (ownWidth <= 0 || ownHeight <= 0 || left < 0 || top < 0 || left + ownWidth > source.width ||
        top + ownHeight > source.height) {
        return std::nullopt;
    }
    const int width = static_cast<int>(frame.width);
    const int height = static_cast<int>(frame.height);
    std::optional<Image> tile = Image::create(width + 2 * extrude, height + 2 * extrude);
    if (!tile) return std::nullopt;
    for (int ty = 0; ty < tile->height; ++ty) {
        const int dy = std::clamp(ty - extrude, 0, height - 1);
        for (int tx = 0; tx < tile->width; ++tx) {
            const int dx = std::clamp(tx - extrude, 0, width - 1);
            int sx = dx;
            int sy = dy;
            if (frame.rotated && rotation == RotationDirection::Clockwise) {
                sx = dy;
                sy = ownHeight - 1 - dx;
            } else if (frame.rotated) {
                sx = ownWidth - 1 - dy;
                sy = dx;
            }
            tile->setPixel(tx, ty, source.pixel(left + sx, top + sy));
        }
    }
    return tile;
}

}  // namespace

std::optional<Image> composeSheet(const AtlasData& data, std::size_t sheet,
                                  const std::vector<const Image*>& sources, int extrude) {
    const AtlasSheet& size = data.sheets.at(sheet);
    std::optional<Image> image =
        Image::create(static_cast<int>(size.width), static_cast<int>(size.height));
    if (!image) return std::nullopt;
    const PixelRect bounds = boundsOf(*image);
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        const AtlasFrame& frame = data.frames[i];
        if (frame.sheet != sheet || frame.aliasOf || !sources[i]) continue;
        const Image& source = *sources[i];
        const int x = static_cast<int>(frame.x) - extrude;
        const int y = static_cast<int>(frame.y) - extrude;
        // The common case, a whole image as it is, is blended straight from its decoded pixels.
        if (!frame.trimmed && !frame.rotated && extrude == 0 && frame.width == source.width &&
            frame.height == source.height) {
            blendImage(*image, source, x, y, BlendRule::SourceOver, bounds);
            continue;
        }
        if (const std::optional<Image> tile = frameTile(frame, source, data.rotation, extrude)) {
            blendImage(*image, *tile, x, y, BlendRule::SourceOver, bounds);
        }
    }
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
