#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "document/sprite_extras.h"
#include "image/image.h"

namespace vorlim {

// What the markers of a 9-patch image give its sprite.
struct NinePatchMarks {
    AtlasInsets borders;  // from the top and left markers; 0 on an edge without one
    // From the bottom and right markers; none when neither edge has one. Along an edge without a
    // line the content area is the stretchable middle.
    std::optional<AtlasInsets> padding;
    friend bool operator==(const NinePatchMarks&, const NinePatchMarks&) = default;
};

// A picture read by the 9-patch convention of Android and libGDX: a one-pixel border of markers,
// opaque black where set and transparent elsewhere. One line on the top and one on the left edge
// mark the stretchable middle; lines on the bottom and right edges mark the content area.
struct NinePatch {
    Image picture;  // without the marker border
    NinePatchMarks marks;
};

// A 9-patch image's sprite name without the ".9" that naming it by its file leaves:
// "ui/button.9" -> "ui/button".
std::string_view withoutNinePatchMark(std::string_view name);

// The picture inside the one-pixel marker border of `marked`, whatever the markers are; none
// when `marked` is smaller than 3 x 3 pixels or there is no memory for it.
std::optional<Image> withoutMarkerBorder(const Image& marked);

// The 9-patch of `marked`, or why it is not one: smaller than 3 x 3 pixels, a marker pixel that
// is neither opaque black nor transparent, an edge with two separate lines, or no line on the top
// or the left edge at all. The reason is worded to follow the file's name. Throws std::bad_alloc
// when there is no memory for the picture.
std::variant<NinePatch, std::string> readNinePatch(const Image& marked);

}  // namespace vorlim
