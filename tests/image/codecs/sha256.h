#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace vorlim::testing {

// Lower-case hex SHA-256 (FIPS 180-4) of the bytes.
std::string sha256Hex(std::span<const std::uint8_t> bytes);

}  // namespace vorlim::testing
