#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "image/image.h"
#include "io/file_read.h"

namespace vorlim {

// Decodes a PNG, JPEG, TIFF (first image), BMP, TGA, Windows icon/cursor (largest entry) or GIF
// (first frame, placed on its logical screen) file held in memory. Straight alpha; none for
// anything undecodable, truncated, hostile or too large (see isAcceptableImageSize). Never throws,
// never aborts.
std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes);

// How much of an image file whose first bytes are `head` (kImageHeadBytes, or all of a shorter
// file) is read. Where the head gives the picture's size (PNG, BMP), a file of any length is read
// only as far as that picture can need at its format's densest, plus kImageMetadataBytes for
// palettes and metadata ahead of the pixels. Otherwise a file larger than the largest picture
// the decoders accept can need, with room for metadata and further frames, is refused unread.
// Nothing of a head of no image format is read.
inline constexpr std::size_t kImageHeadBytes = 32;
inline constexpr std::uint64_t kImageMetadataBytes = std::uint64_t{16} << 20;
ReadLimit imageReadLimit(std::span<const std::uint8_t> head);

// Reads the whole file and decodes it; none for an empty path, a missing, unreadable or
// undecodable file. A file that no decoder would read, or that is larger than its format can
// be, is refused before it is read. The caller owns the result.
std::optional<Image> loadImageFile(const std::string& path);

// Whether a file name's extension is one of the formats above, in any letter case: what a folder
// scan takes for an image ("hero.PNG", "icon.ico"; not "notes.txt" or "png").
bool isImageFileName(std::string_view name);

}  // namespace vorlim
