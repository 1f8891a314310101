#pragma once

// The encoders of one block each, given its pixels as straight RGBA rows, 4x4 (64 bytes).

#include <cstdint>
#include <memory>
#include <string>

#include "image/image.h"
#include "image/textures/texture_format.h"

namespace vorlim {

// squish's colour fit for `quality`; `mask` has bit i set for each pixel i inside the image.
void encodeBc1Block(const std::uint8_t* rgba, int mask, TextureQuality quality, std::uint8_t* out);
void encodeBc3Block(const std::uint8_t* rgba, int mask, TextureQuality quality, std::uint8_t* out);

void encodeBc7Block(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out);

// The 8-byte ETC2 colour block (ETC1 modes, T, H, planar) and the 8-byte EAC alpha block that
// precedes it in an RGBA page.
void encodeEtc2ColourBlock(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out);
void encodeEacAlphaBlock(const std::uint8_t* rgba, TextureQuality quality, std::uint8_t* out);

// The ASTC library's encoder of one block size and quality, for the rows of blocks of a page's
// levels; encodeRow may be called from several threads at once.
class AstcEncoder {
  public:
    AstcEncoder(int blockWidth, int blockHeight, TextureQuality quality, bool srgb);
    ~AstcEncoder();
    AstcEncoder(const AstcEncoder&) = delete;
    AstcEncoder& operator=(const AstcEncoder&) = delete;

    // The blocks of row `blockRow` of `image` into `out`; an error's reason, or empty.
    std::string encodeRow(const Image& image, int blockRow, std::uint8_t* out,
                          std::size_t outBytes);

  private:
    struct Contexts;
    std::unique_ptr<Contexts> contexts_;
};

}  // namespace vorlim
