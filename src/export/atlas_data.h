#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "document/sprite_extras.h"
#include "image/textures/texture_containers.h"
#include "image/textures/texture_format.h"

namespace vorlim {

// What an atlas data file describes, independent of its format: the sheets and one frame per
// listed sprite, in the order the sprites were given. Coordinates are whole sheet pixels.

// How a rotated frame lies in its sheet. Formats differ, so the packer is told which one the
// chosen formats read.
enum class RotationDirection {
    Clockwise,         // Starling, the JSON formats
    CounterClockwise,  // libGDX, Spine
};

// A GPU-compressed page written beside a sheet's PNG.
struct AtlasTexturePage {
    TextureFormat format = TextureFormat::Bc7;
    TextureContainer container = TextureContainer::Ktx2;
    bool srgb = false;
    std::string fileName;  // without its folder
};

struct AtlasSheet {
    std::string imageFileName;  // the PNG's file name, without its folder
    long long width = 0;
    long long height = 0;
};

struct AtlasFrame {
    std::string name;       // UTF-8
    std::size_t sheet = 0;  // index into AtlasData::sheets
    // The region as it lies in the sheet: for a rotated frame, width is the sprite's height.
    long long x = 0;
    long long y = 0;
    long long width = 0;
    long long height = 0;
    bool rotated = false;
    // Trimmed: the region holds only part of the source image. The offset is where the region's
    // top-left corner lies inside the untrimmed source, in the sprite's own orientation.
    bool trimmed = false;
    long long offsetX = 0;
    long long offsetY = 0;
    long long sourceWidth = 0;
    long long sourceHeight = 0;
    // Set when this frame shares the region of an earlier frame with identical pixels.
    std::optional<std::size_t> aliasOf;
    // This sprite's own pivot, as fractions of its untrimmed size; AtlasData::pivot when none.
    std::optional<AtlasPivot> pivot;
    // 9-slice: the corners and edges that keep their size when the sprite is stretched.
    std::optional<AtlasInsets> borders;
    // With borders: where a 9-slice sprite's content goes (the padding of a 9-patch image).
    std::optional<AtlasInsets> padding;
};

inline constexpr double kDefaultFramesPerSecond = 24;

// A sequence of frames played in order.
struct AtlasAnimation {
    std::string name;
    std::vector<std::size_t> frames;  // indices into AtlasData::frames, in play order
    double framesPerSecond = kDefaultFramesPerSecond;
    bool loops = true;
    friend bool operator==(const AtlasAnimation&, const AtlasAnimation&) = default;
};

// The sheets of one scale variant, for a style sheet's image-set.
struct SheetResolution {
    double resolution = 1;                    // its pixels per pixel of the atlas that lists it
    std::vector<std::string> imageFileNames;  // per sheet, in the order of AtlasData::sheets
};

struct AtlasData {
    std::vector<AtlasSheet> sheets;
    std::vector<AtlasFrame> frames;
    RotationDirection rotation = RotationDirection::Clockwise;
    bool premultipliedAlpha = false;
    std::optional<AtlasPivot> pivot;  // of every frame that has none of its own
    std::vector<AtlasAnimation> animations;
    // The sheets' folder as a Godot project names it, for the godot format's res:// paths.
    std::string godotFolder = "res://";
    // With scale variants placed alike: every variant's sheets, this one's included; empty
    // otherwise.
    std::vector<SheetResolution> resolutions;
    // Per sheet, its GPU pages in the order of --texture; empty without pages.
    std::vector<std::vector<AtlasTexturePage>> texturePages;
};

// The sprite's own size, untrimmed and upright.
inline long long untrimmedWidth(const AtlasFrame& frame) {
    if (frame.trimmed) return frame.sourceWidth;
    return frame.rotated ? frame.height : frame.width;
}
inline long long untrimmedHeight(const AtlasFrame& frame) {
    if (frame.trimmed) return frame.sourceHeight;
    return frame.rotated ? frame.width : frame.height;
}

// The frame's own pivot or else the atlas's; null when neither is set.
inline const AtlasPivot* pivotOf(const AtlasFrame& frame, const AtlasData& data) {
    if (frame.pivot) return &*frame.pivot;
    return data.pivot ? &*data.pivot : nullptr;
}

// `insets` of a picture of `fromWidth` x `fromHeight` resampled to `width` x `height`: rounded,
// and never together wider or taller than the picture.
AtlasInsets scaledInsets(const AtlasInsets& insets, long long fromWidth, long long fromHeight,
                         long long width, long long height);

// `insets` measured from the edges of the region that is packed: a trim moves every edge inward,
// so that they still mean the same pixels of the picture (never less than 0).
AtlasInsets insetsInRegion(const AtlasFrame& frame, const AtlasInsets& insets);

// Whether `animation` has frames and every one lies on `sheet`: a per-sheet file lists only those,
// as its readers look frames up in that sheet alone.
bool animationOnSheet(const AtlasAnimation& animation, const AtlasData& data, std::size_t sheet);

}  // namespace vorlim
