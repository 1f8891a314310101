#pragma once

#include <string>
#include <string_view>

namespace vorlim::cli {

// Text from the command line or a file name, in quotes, as it can be shown on a terminal:
// control characters, C0 and C1 (U+0080 to U+009F in UTF-8), would break the one-line message or
// rewrite the screen, so each is shown as '?'.
inline std::string quoted(std::string_view text) {
    std::string out = "'";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        const bool c1 = u == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) ++i;
        out += (u < 0x20 || u == 0x7F || c1) ? '?' : text[i];
    }
    out += '\'';
    return out;
}

}  // namespace vorlim::cli
