#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "export/atlas_export.h"

#include "document/path_text.h"

namespace vorlim {

namespace {

constexpr std::string_view kReplacementCharacter = "\xEF\xBF\xBD";

// Length of the well-formed UTF-8 sequence at `text[i]`, or 0 when it is malformed; `consumed`
// is then the length of its longest valid prefix (at least 1), replaced as one unit.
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

bool isXmlNonCharacter(std::string_view sequence) {
    return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";  // U+FFFE, U+FFFF
}

void appendNumber(std::string& out, long long value) {
    char buffer[24];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out.append(buffer, result.ptr);
}

void appendAttribute(std::string& out, std::string_view name, long long value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendNumber(out, value);
    out += '"';
}

}  // namespace

std::string xmlEscape(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x80) {
            switch (c) {
                case '&':
                    out += "&amp;";
                    break;
                case '<':
                    out += "&lt;";
                    break;
                case '>':
                    out += "&gt;";
                    break;
                case '"':
                    out += "&quot;";
                    break;
                case '\'':
                    out += "&apos;";
                    break;
                case '\t':
                    out += "&#9;";
                    break;
                case '\n':
                    out += "&#10;";
                    break;
                case '\r':
                    out += "&#13;";
                    break;
                default:
                    if (u < 0x20) {
                        out += kReplacementCharacter;
                    } else {
                        out += c;
                    }
            }
            ++i;
            continue;
        }
        std::size_t consumed = 0;
        const std::size_t length = utf8SequenceLength(text, i, consumed);
        if (length == 0) {
            out += kReplacementCharacter;
            i += consumed;
            continue;
        }
        const std::string_view sequence = text.substr(i, length);
        out += isXmlNonCharacter(sequence) ? kReplacementCharacter : sequence;
        i += length;
    }
    return out;
}

long long atlasCoordinate(float value) {
    if (std::isnan(value)) return 0;
    constexpr double kMin = std::numeric_limits<std::int32_t>::min();
    constexpr double kMax = std::numeric_limits<std::int32_t>::max();
    const double truncated = std::trunc(static_cast<double>(value));
    if (truncated <= kMin) return static_cast<long long>(kMin);
    if (truncated >= kMax) return static_cast<long long>(kMax);
    return static_cast<long long>(truncated);
}

std::string textureAtlasXml(const ElementList& elements, const std::string& pngPath) {
    const std::string_view imageFileName = fileNameOf(pngPath);

    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    xml += "<TextureAtlas imagePath=\"" + xmlEscape(imageFileName) + "\">\r\n";
    for (const SpriteElement& sprite : elements) {
        xml += "  <SubTexture name=\"" + xmlEscape(sprite.name) + '"';
        appendAttribute(xml, "x", atlasCoordinate(sprite.x));
        appendAttribute(xml, "y", atlasCoordinate(sprite.y));
        appendAttribute(xml, "width", atlasCoordinate(sprite.width));
        appendAttribute(xml, "height", atlasCoordinate(sprite.height));
        xml += "/>\r\n";
    }
    xml += "</TextureAtlas>\r\n";
    return xml;
}

}  // namespace vorlim
