#include "export/atlas_build.h"

namespace vorlim {

AtlasData atlasDataFor(const std::vector<PackedSprite>& sprites, std::vector<AtlasSheet> sheets,
                       RotationDirection rotation, bool premultipliedAlpha) {
    AtlasData data;
    data.sheets = std::move(sheets);
    data.rotation = rotation;
    data.premultipliedAlpha = premultipliedAlpha;
    data.frames.reserve(sprites.size());
    for (const PackedSprite& s : sprites) {
        AtlasFrame frame;
        frame.name = s.name;
        frame.sheet = s.sheet;
        frame.x = s.x;
        frame.y = s.y;
        frame.width = s.rotated ? s.region.height : s.region.width;
        frame.height = s.rotated ? s.region.width : s.region.height;
        frame.rotated = s.rotated;
        frame.trimmed = !(s.region == PixelRect{0, 0, s.sourceWidth, s.sourceHeight});
        frame.offsetX = s.region.left;
        frame.offsetY = s.region.top;
        frame.sourceWidth = s.sourceWidth;
        frame.sourceHeight = s.sourceHeight;
        frame.aliasOf = s.aliasOf;
        data.frames.push_back(std::move(frame));
    }
    return data;
}

}  // namespace vorlim
