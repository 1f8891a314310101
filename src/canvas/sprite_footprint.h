#pragma once

#include <memory>
#include <vector>

#include "document/document.h"
#include "image/image_ops.h"

namespace vorlim {

// A rectangle as handed to a drawing call: width and height may be zero or negative.
struct DrawRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const DrawRect&, const DrawRect&) = default;
};

enum class SpriteBody : unsigned char {
    Undrawable,   // geometry not finite or too far out to draw: the sprite contributes nothing
    None,         // cache entry without a usable thumbnail
    Placeholder,  // no cache entry
    Thumbnail,
};

inline constexpr int kHandleSide = 8;
// The pivot mark: a cross this many pixels long each way from its centre, in a square of 7.
inline constexpr int kPivotArm = 6;

// Everything one sprite contributes to the canvas picture, in whole pixels.
struct SpriteFootprint {
    SpriteBody body = SpriteBody::Undrawable;
    bool markedMissing = false;  // a placeholder with the missing mark over it
    bool selected = false;
    std::shared_ptr<const Image> thumbnail;  // kept so its address cannot be reused
    DrawRect bodyRect;
    DrawRect frame;
    int handleLeft[2] = {0, 0};  // left and right corners
    int handleTop[2] = {0, 0};   // top and bottom corners
    // A selected sprite's pivot mark and 9-slice guides (columns left, right; rows top, bottom).
    bool hasPivot = false;
    int pivotX = 0;
    int pivotY = 0;
    bool hasGuides = false;
    int guideX[2] = {0, 0};
    int guideY[2] = {0, 0};
    PixelRect bounds;  // every pixel the sprite may touch

    // True when both paint exactly the same pixels given the same picture underneath.
    bool sameContribution(const SpriteFootprint& other) const;
};

SpriteFootprint footprintOf(const Document& doc, const SpriteElement& element);
std::vector<SpriteFootprint> footprintsOf(const Document& doc);

// A thumbnail that is present and whose pixel buffer matches its size.
bool isUsableImage(const Image* image);

}  // namespace vorlim
