#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "document/image.h"

namespace vorlim {

// Decodes a PNG, JPEG, TIFF (first image), BMP, TGA, Windows icon/cursor (largest entry) or GIF
// (first frame, placed on its logical screen) file held in memory. Straight alpha; none for
// anything undecodable, truncated, hostile or too large (see isAcceptableImageSize). Never throws,
// never aborts.
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes);

// Reads the whole file and decodes it; none for an empty path, a missing, unreadable or
// undecodable file. The caller owns the result.
std::optional<Image> loadImageFile(const std::string& path);

}  // namespace vorlim
