#pragma once

// Small image files that claim far more than their data holds, made byte by byte, for the
// robustness tests and the hostile-decode benchmark.

#include <cstdint>
#include <vector>

namespace vorlim::test {

using FileBytes = std::vector<std::uint8_t>;

// Progressive JPEG of side x side pixels in three components, with a first scan of a few bytes
// (150 bytes in all).
FileBytes progressiveJpegWithoutData(std::uint16_t side);
// As above, followed by `scans` AC scans that hold no data at all.
FileBytes progressiveJpegWithEmptyScans(std::uint16_t side, int scans);
// A complete grey progressive JPEG (side a multiple of 1024): every block coded in its first
// scan, then `acPasses` well-formed AC scans that each pass over every block.
FileBytes progressiveGreyJpeg(std::uint16_t side, int acPasses);

enum class FaxCoding : std::uint16_t { RunLength = 2, T4 = 3, T6 = 4 };
// A bilevel TIFF of side x side pixels in one strip holding `data`.
FileBytes faxTiff(FaxCoding coding, std::uint32_t side, const FileBytes& data);
// An uncompressed 8-bit grey TIFF of side x side pixels in one strip, all mid-grey.
FileBytes greyTiff(std::uint32_t side);
// A 4 x 4 palette TIFF; with cutColourMap its colour map runs past the end of the file.
FileBytes paletteTiff(bool cutColourMap);

// An 8 x 8 RGBA PNG with `chunks` compressed text chunks, each inflating to `textBytes`.
FileBytes pngWithTextChunks(int chunks, std::size_t textBytes);
// A 1-bit grey PNG of side x side pixels whose image data is a zlib header and random bytes.
FileBytes junkOneBitPng(std::uint32_t side, std::size_t junkBytes);
// A GIF whose screen and frame are side x side, and whose image data is random bytes.
FileBytes junkGif(std::uint16_t side, std::size_t junkBytes);
// An 8-bit run-length BMP of side x side pixels whose data ends the bitmap at once (66 bytes).
FileBytes emptyRunLengthBmp(std::int32_t side);

// Random bytes, the same for the same count.
FileBytes junk(std::size_t count);

}  // namespace vorlim::test
