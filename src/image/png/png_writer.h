#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "image/image.h"
#include "image/png/parallel_deflate.h"

namespace vorlim {

class FileSink;

enum class PngFilter {
    None,      // filter None on every row
    Adaptive,  // libpng's choice per row among the five filters
    Smallest,  // both of the above encoded; the smaller file is kept (None on a tie)
};

struct PngOptions {
    int level = 9;  // deflate level, 0 (stored) to kMostDeflateLevel
    PngFilter filter = PngFilter::None;
    // The smallest pixel form that holds exactly the same pixels (smallestPixelForm): a palette,
    // grey, grey with alpha or RGB where the pixels allow; else 8-bit RGBA. Never larger than
    // the file without it: that one is made too, and kept when smaller.
    bool optimize = false;
    friend bool operator==(const PngOptions&, const PngOptions&) = default;
};

// 8-bit RGBA (or with `optimize` the smallest form), not interlaced: signature, IHDR, PLTE and
// tRNS for a palette, the one zlib stream in IDAT chunks, IEND. The defaults give filter None on
// every row and deflate level 9. The data is deflated on every
// worker thread in chunks fixed by the image size alone (deflateChunkBytesFor, one IDAT chunk
// each), so the bytes never depend on the thread count. None for an empty or inconsistent
// image or a level out of range.
std::optional<std::vector<std::uint8_t>> encodePng(const Image& image,
                                                   const PngOptions& options = {});

// Encodes into `file` (one of an OutputSet, say); false when encoding or a write failed.
bool writePng(const Image& image, FileSink& file, const PngOptions& options = {});

// Encodes into a temporary file beside `path` and renames it into place: on failure nothing is
// left behind and an existing file at `path` is unchanged.
bool writePngFile(const Image& image, const std::string& path, const PngOptions& options = {});

}  // namespace vorlim
