#pragma once

#include <cstdint>
#include <optional>

#include "image/image.h"

namespace vorlim::codecs {

// A picture whose memory is taken as its rows are decoded. The address space of the whole
// picture is reserved at once, which costs no memory until it is written, so rows never move and
// a file that claims a huge picture but holds little data fails having used only what it filled.
class GrowingImage {
  public:
    // None when the size is out of range or the address space cannot be had.
    static std::optional<GrowingImage> reserve(int width, int height);

    int width() const { return image_.width; }
    int height() const { return image_.height; }
    // Row y; the rows above it that were not made yet are made transparent first.
    std::uint8_t* row(int y);
    // The whole picture; rows never made are transparent.
    Image finish() &&;

  private:
    Image image_;  // pixels holds the rows made so far
};

}  // namespace vorlim::codecs
