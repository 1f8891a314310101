#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

namespace vorlim {

// What an atlas data file describes, independent of its format: the sheets and one frame per
// listed sprite, in the order the sprites were given. Coordinates are whole sheet pixels.

// How a rotated frame lies in its sheet. Formats differ, so the packer is told which one the
// chosen formats read.
enum class RotationDirection {
    Clockwise,         // Starling, the JSON formats
    CounterClockwise,  // libGDX, Spine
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
};

struct AtlasPivot {
    double x = 0;
    double y = 0;
    friend bool operator==(const AtlasPivot&, const AtlasPivot&) = default;
};

struct AtlasData {
    std::vector<AtlasSheet> sheets;
    std::vector<AtlasFrame> frames;
    RotationDirection rotation = RotationDirection::Clockwise;
    bool premultipliedAlpha = false;
    std::optional<AtlasPivot> pivot;
    // The sheets' folder as a Godot project names it, for the godot format's res:// paths.
    std::string godotFolder = "res://";
};

}  // namespace vorlim
