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

// The most bytes an image file can hold whose first bytes are `head` (kImageHeadBytes, or all of
// a shorter file): the largest picture the decoders accept, stored at its format's densest,
// plus room for palettes, metadata and further frames. 0 when the head is of no image format.
inline constexpr std::size_t kImageHeadBytes = 32;
std::uint64_t maxImageFileBytes(std::span<const std::uint8_t> head);

// Reads the whole file and decodes it; none for an empty path, a missing, unreadable or
// undecodable file. A file that no decoder would read, or that is larger than its format can
// be, is refused before it is read. The caller owns the result.
std::optional<Image> loadImageFile(const std::string& path);

}  // namespace vorlim
