#include "base/quoted_text.h"

namespace vorlim {

namespace {

bool isContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0u) == 0x80u;
}

// Moves `at` back to the start of the UTF-8 sequence it falls in.
std::size_t characterStart(std::string_view text, std::size_t at) {
    for (int back = 0; back < 3 && at > 0 && at < text.size() && isContinuationByte(text[at]);
         ++back) {
        --at;
    }
    return at;
}

void appendShown(std::string& out, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto u = static_cast<unsigned char>(text[i]);
        const bool c1 = u == 0xC2 && i + 1 < text.size() &&
                        static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        if (c1) ++i;
        out += (u < 0x20 || u == 0x7F || c1) ? '?' : text[i];
    }
}

}  // namespace

std::string quoted(std::string_view text) {
    std::string out = "'";
    appendShown(out, shortenedText(text));
    out += '\'';
    return out;
}

std::string shortenedText(std::string_view text) {
    if (text.size() <= kShownTextBytes) return std::string(text);
    const std::size_t half = kShownTextBytes / 2;
    std::string out(text.substr(0, characterStart(text, half)));
    out += "...";
    out += text.substr(characterStart(text, text.size() - half));
    return out;
}

}  // namespace vorlim
