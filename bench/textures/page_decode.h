#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "image/image.h"

namespace vorlim::bench {

// The straight RGBA of a page file: KTX 1 (ASTC, BC1, BC3, BC7, ETC2) or DDS (BC1, BC3, BC7),
// as the page's width x height; none for what it cannot read.
std::optional<Image> decodePageFile(std::span<const std::uint8_t> file, std::string& error);

}  // namespace vorlim::bench
