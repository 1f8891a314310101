#pragma once

#include <string>
#include <string_view>

namespace vorlim::cli {

// Text from the command line or a file name, in quotes, as it can be shown on a terminal:
// control characters would break the one-line message or rewrite the screen, so they are '?'.
inline std::string quoted(std::string_view text) {
    std::string out = "'";
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        out += (u < 0x20 || u == 0x7F) ? '?' : c;
    }
    out += '\'';
    return out;
}

}  // namespace vorlim::cli
