#pragma once

// The format decoders behind decodeImage. Each takes the whole file in memory and returns
// straight-alpha RGBA8, or none; none of them throws.

#include <cstdint>
#include <optional>
#include <span>

#include "image/image.h"

namespace vorlim::codecs {

using Bytes = std::span<const std::uint8_t>;

bool looksLikePng(Bytes bytes);
bool looksLikeJpeg(Bytes bytes);
bool looksLikeTiff(Bytes bytes);
bool looksLikeBmp(Bytes bytes);
bool looksLikeGif(Bytes bytes);
bool looksLikeIco(Bytes bytes);
// TGA has no signature: this checks the 18-byte header strictly.
bool looksLikeTga(Bytes bytes);

// From a file's first 32 bytes: the most bytes the decoder reads of a PNG or BMP of the size its
// header gives (beyond metadata ahead of the pixels); none when the head is of another format or
// gives no size.
std::optional<std::uint64_t> pngBytesNeeded(Bytes head);
std::optional<std::uint64_t> bmpBytesNeeded(Bytes head);

std::optional<Image> decodePng(Bytes bytes);
std::optional<Image> decodeJpeg(Bytes bytes);
std::optional<Image> decodeTiff(Bytes bytes);
std::optional<Image> decodeBmp(Bytes bytes);
std::optional<Image> decodeGif(Bytes bytes);
std::optional<Image> decodeIco(Bytes bytes);
// TGA has no signature: this checks its header strictly and gives none for anything else.
std::optional<Image> decodeTga(Bytes bytes);

}  // namespace vorlim::codecs
