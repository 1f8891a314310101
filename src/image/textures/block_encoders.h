#pragma once

// The encoders of one block each, given its pixels as straight RGBA rows, 4x4 (64 bytes).

#include <cstdint>
#include <string>

#include "image/image.h"
#include "image/textures/texture_format.h"

namespace vorlim {

class WorkProgress;

// squish's colour fit for `quality`; `mask` has bit i set for each pixel i inside the image.
void encodeBc1Block(const std::uint8_t* rgba, int mask, TextureQuality quality, std::uint8_t* out);
void encodeBc3Block(const std::uint8_t* rgba, int mask, TextureQuality quality, std::uint8_t* out);

void encodeBc7Block(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out);

// The 8-byte ETC2 colour block (ETC1 modes, T, H, planar) and the 8-byte EAC alpha block that
// precedes it in an RGBA page.
void encodeEtc2ColourBlock(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out);
void encodeEacAlphaBlock(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out);

// How many bands of block rows encodeAstcImage works in, for `blockRows` rows of blocks.
std::size_t astcBandCount(int blockRows);

// The whole page through the ASTC library, on every worker thread, band by band: `progress`
// steps once per band and is asked between them whether to stop. An error's reason,
// "cancelled", or empty.
std::string encodeAstcImage(const Image& image, int blockWidth, int blockHeight,
                            TextureQuality quality, bool srgb, std::uint8_t* out,
                            std::size_t outBytes, WorkProgress* progress);

}  // namespace vorlim
