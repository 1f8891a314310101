#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "canvas/slice_marks.h"
#include "document/sprite_extras.h"

namespace vorlim {

// The property panel's pivot and border fields as text, and back. An empty field means none;
// numbers are read and written with "." whatever the locale.

// A pivot fraction as the field shows it: the shortest text that reads back the same ("0.5",
// "1", "-0.25").
std::string pivotText(double fraction);

// The pivot the fields give, with `current` the sprite's pivot before the edit: none when both
// are empty, or when one was emptied of a pivot that was set; a pivot typed into one field of a
// sprite that had none takes the centre (0.5) on the other. Or why it is refused: a field that
// is not a finite number.
std::variant<std::optional<AtlasPivot>, std::string> pivotFromFields(
    const std::optional<AtlasPivot>& current, std::string_view x, std::string_view y);

// The borders the fields give (left, top, right, bottom), likewise: none when all are empty, or
// when one was emptied of borders that were set; those left empty of borders typed anew are 0.
// Or why they are refused: a field that is not a whole number of 0 or more, or borders that
// together are wider or taller than the picture of `size`.
std::variant<std::optional<AtlasInsets>, std::string> bordersFromFields(
    const std::optional<AtlasInsets>& current, const std::array<std::string, 4>& fields,
    PictureSize size);

}  // namespace vorlim
