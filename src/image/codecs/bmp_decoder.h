#pragma once

#include "image/codecs/decoders.h"

namespace vorlim::codecs {

// Icon entries hold a BMP without its file header: the DIB header, palette, colour pixels at
// double height, then a 1-bit AND mask (1 = transparent).
std::optional<Image> decodeIconDib(Bytes entry);

// The pixel size and bit depth an icon DIB entry declares, without decoding it.
bool iconDibSize(Bytes entry, int& width, int& height, int& bitCount);

}  // namespace vorlim::codecs
