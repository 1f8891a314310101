#pragma once

#include "image/codecs/decoders.h"

namespace vorlim::codecs {

// Width and height from the IHDR chunk, without decoding; false when the header is unreadable.
// Icon files use it to pick their largest entry.
bool pngSize(Bytes bytes, int& width, int& height);

}  // namespace vorlim::codecs
