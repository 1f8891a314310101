#pragma once

#include <charconv>
#include <string>

namespace vorlim {

// Appends `value` in decimal, the same under every locale, as every data format writes its
// whole numbers.
inline void appendInteger(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

}  // namespace vorlim
