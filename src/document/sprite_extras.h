#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "image/image.h"

namespace vorlim {

// What a sprite carries beside its rectangle for the engines that read it.

// A point of the sprite as fractions of its own size, untrimmed and upright: 0,0 the top-left
// corner, 1,1 the bottom-right. Values outside 0..1 lie outside the picture.
struct AtlasPivot {
    double x = 0;
    double y = 0;
    friend bool operator==(const AtlasPivot&, const AtlasPivot&) = default;
};

// Distances from the four edges of a sprite's own picture (untrimmed and upright), in its pixels.
struct AtlasInsets {
    long long left = 0;
    long long top = 0;
    long long right = 0;
    long long bottom = 0;
    friend bool operator==(const AtlasInsets&, const AtlasInsets&) = default;
};

// The size of a sprite's picture, in whose pixels its borders and padding are kept.
struct PictureSize {
    long long width = 0;
    long long height = 0;
};

// Whether `path` names a 9-patch image: its file name ends in ".9.png", in any letter case.
bool isNinePatchPath(std::string_view path);

// The picture a sprite of `path` shows: the file's own, or a 9-patch image's without its
// one-pixel marker border (what the markers say is read by readNinePatch). None when the file
// does not decode, or a 9-patch image is too small to have markers.
std::optional<Image> loadSpritePicture(const std::string& path);

}  // namespace vorlim
