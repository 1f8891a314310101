#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "document/image.h"

namespace vorlim {

// 8-bit RGBA, not interlaced, filter None on every row, deflate level 9.
std::optional<std::vector<std::uint8_t>> encodePng(const Image& image);

// Encodes into a temporary file beside `path` and renames it into place: on failure nothing is
// left behind and an existing file at `path` is unchanged.
bool writePngFile(const Image& image, const std::string& path);

}  // namespace vorlim
