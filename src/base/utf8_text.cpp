#include "base/utf8_text.h"

namespace vorlim {

std::size_t utf8SequenceLength(std::string_view text, std::size_t i, std::size_t& consumed) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(i);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        if (lead == 0xE0) low = 0xA0;
        if (lead == 0xED) high = 0x9F;  // UTF-16 surrogates
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        if (lead == 0xF0) low = 0x90;
        if (lead == 0xF4) high = 0x8F;
    }
    consumed = 1;
    if (length == 0) return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (i + k >= text.size()) return 0;
        const unsigned char next = byte(i + k);
        const bool inRange =
            k == 1 ? (next >= low && next <= high) : (next >= 0x80 && next <= 0xBF);
        if (!inRange) return 0;
        consumed = k + 1;
    }
    return length;
}

std::string sanitizeUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        if (static_cast<unsigned char>(text[i]) < 0x80) {
            out += text[i++];
            continue;
        }
        std::size_t consumed = 0;
        const std::size_t length = utf8SequenceLength(text, i, consumed);
        if (length != 0) {
            out.append(text.substr(i, length));
            i += length;
        } else {
            out += kReplacementCharacter;
            i += consumed;
        }
    }
    return out;
}

namespace {

bool isTrimmedBlank(char32_t c) {
    switch (c) {
        case 0x00A0:
        case 0x1680:
        case 0x2028:
        case 0x2029:
        case 0x202F:
        case 0x205F:
        case 0x3000:
        case 0xFEFF:
            return true;
        default:
            return c <= 0x20 || (c >= 0x2000 && c <= 0x200A);
    }
}

// Of well-formed UTF-8 that is not empty.
char32_t codePointAt(std::string_view text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<char32_t>(text[i + k] & 0xFF); };
    const char32_t lead = byte(0);
    if (lead < 0x80) return lead;
    if (lead < 0xE0) return (lead & 0x1F) << 6 | (byte(1) & 0x3F);
    if (lead < 0xF0) return (lead & 0x0F) << 12 | (byte(1) & 0x3F) << 6 | (byte(2) & 0x3F);
    return (lead & 0x07) << 18 | (byte(1) & 0x3F) << 12 | (byte(2) & 0x3F) << 6 | (byte(3) & 0x3F);
}

char32_t firstCodePoint(std::string_view text) {
    return codePointAt(text, 0);
}

char32_t lastCodePoint(std::string_view text) {
    std::size_t i = text.size() - 1;
    while (i > 0 && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) --i;
    return codePointAt(text, i);
}

}  // namespace

bool hasTrimmedEnd(std::string_view text) {
    if (text.empty()) return false;
    return isTrimmedBlank(firstCodePoint(text)) || isTrimmedBlank(lastCodePoint(text));
}

}  // namespace vorlim
