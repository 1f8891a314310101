#include <cmath>
#include <cstdint>
#include <limits>

#include "export/atlas_export.h"

#include "base/path_text.h"
#include "base/utf8_text.h"
#include "export/integer_text.h"

namespace vorlim {

namespace {

bool isXmlNonCharacter(std::string_view sequence) {
    return sequence == "\xEF\xBF\xBE" || sequence == "\xEF\xBF\xBF";  // U+FFFE, U+FFFF
}

void appendAttribute(std::string& out, std::string_view name, long long value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendInteger(out, value);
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
