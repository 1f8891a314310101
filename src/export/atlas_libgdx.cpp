#include <charconv>
#include <initializer_list>

#include "document/utf8_text.h"
#include "export/atlas_format.h"

namespace vorlim {

namespace {

void appendNumbers(std::string& out, std::string_view key,
                   std::initializer_list<long long> values) {
    out += key;
    out += ": ";
    bool first = true;
    for (const long long value : values) {
        if (!first) out += ", ";
        first = false;
        char buffer[24];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
        out.append(buffer, result.ptr);
    }
    out += '\n';
}

void appendRegion(std::string& out, const AtlasFrame& frame) {
    // Bounds and the original size are in the sprite's own orientation; the readers turn a
    // rotated region's footprint themselves.
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    out += sanitizeUtf8(frame.name);
    out += '\n';
    appendNumbers(out, "bounds", {frame.x, frame.y, width, height});
    if (frame.trimmed) {
        // libGDX measures the offset from the bottom of the original image.
        const long long fromBottom = frame.sourceHeight - frame.offsetY - height;
        appendNumbers(out, "offsets",
                      {frame.offsetX, fromBottom, frame.sourceWidth, frame.sourceHeight});
    }
    if (frame.rotated) out += "rotate: 90\n";
}

}  // namespace

bool libgdxHoldsName(std::string_view name) {
    // Lines are split at CR and LF and trimmed; a line with a colon is read as a field.
    if (name.empty()) return false;
    if (static_cast<unsigned char>(name.front()) <= ' ') return false;
    if (static_cast<unsigned char>(name.back()) <= ' ') return false;
    return name.find_first_of(":\r\n") == std::string_view::npos;
}

// Every sheet is a page of the one file, each page but the first after a blank line.
std::string libgdxText(const AtlasData& data, std::size_t) {
    std::string out;
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        const AtlasSheet& page = data.sheets[sheet];
        if (sheet > 0) out += '\n';
        out += sanitizeUtf8(page.imageFileName);
        out += '\n';
        appendNumbers(out, "size", {page.width, page.height});
        out += "format: RGBA8888\n";
        out += "filter: Linear, Linear\n";
        out += "repeat: none\n";
        out += data.premultipliedAlpha ? "pma: true\n" : "pma: false\n";
        for (const AtlasFrame& frame : data.frames) {
            if (frame.sheet == sheet) appendRegion(out, frame);
        }
    }
    return out;
}

}  // namespace vorlim
