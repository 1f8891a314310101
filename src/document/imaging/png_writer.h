#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/image.h"

namespace vorlim {

class FileSink;

// 8-bit RGBA, not interlaced, filter None on every row, deflate level 9.
std::optional<std::vector<std::uint8_t>> encodePng(const Image& image);

// Encodes into `sink` (a file of an OutputSet, say); false when encoding or a write failed.
bool writePng(const Image& image, FileSink& sink);

// Encodes into a temporary file beside `path` and renames it into place: on failure nothing is
// left behind and an existing file at `path` is unchanged.
bool writePngFile(const Image& image, const std::string& path);

}  // namespace vorlim
