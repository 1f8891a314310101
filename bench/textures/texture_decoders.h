#pragma once

// Decoders of the block formats for the benchmarks' PSNR figures (the tests check the encoders
// against Chromium's decoders instead): straight RGBA rows out, one 4x4 block at a time.

#include <cstdint>

namespace vorlim::bench {

void decodeBc7Block(const std::uint8_t* block, std::uint8_t* rgba);
void decodeEtc2ColourBlock(const std::uint8_t* block, std::uint8_t* rgba);
// Sets only the alpha of each pixel.
void decodeEacAlphaBlock(const std::uint8_t* block, std::uint8_t* rgba);

}  // namespace vorlim::bench
