#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "base/utf8_text.h"
#include "export/atlas_format.h"
#include "export/integer_text.h"

namespace vorlim {

namespace {

// The shortest text that reads back as the same double, as the JSON formats write numbers.
void appendNumber(std::string& out, double value) {
    out += nlohmann::json(value).dump();
}

// The importer splits a line at ';' and undoes these escapes in the name.
std::string escapedName(std::string_view name) {
    std::string out;
    for (const char c : sanitizeUtf8(name)) {
        switch (c) {
            case '%':
                out += "%25";
                break;
            case '#':
                out += "%23";
                break;
            case ':':
                out += "%3A";
                break;
            case ';':
                out += "%3B";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace

bool unityHoldsName(std::string_view name) {
    // One sprite a line; the importer trims the fields.
    // Trimmed as C# trims, Unicode's blanks too.
    if (name.empty() || hasTrimmedEnd(sanitizeUtf8(name))) return false;
    return name.find_first_of("\r\n") == std::string_view::npos;
}

// The .tpsheet that Unity's TexturePacker importer reads: y counts from the sheet's bottom, and
// the pivot is a fraction of the region, so a trimmed sprite is placed by moving its pivot.
std::string unityText(const AtlasData& data, std::size_t sheet) {
    const AtlasSheet& page = data.sheets.at(sheet);
    const bool borders = std::any_of(data.frames.begin(), data.frames.end(), [&](const auto& f) {
        return f.sheet == sheet && f.borders.has_value();
    });
    std::string out =
        "#\n"
        "# Sprite sheet data for Unity, made by vorlim-pack.\n"
        "#\n"
        ":format=40300\n"
        ":texture=";
    out += sanitizeUtf8(page.imageFileName);
    out += "\n:size=";
    appendInteger(out, page.width);
    out += 'x';
    appendInteger(out, page.height);
    out += borders ? "\n:pivotpoints=enabled\n:borders=enabled\n\n"
                   : "\n:pivotpoints=enabled\n:borders=disabled\n\n";
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        const AtlasPivot* own = pivotOf(frame, data);
        const AtlasPivot pivot = own ? *own : AtlasPivot{0.5, 0.5};
        const long long sourceWidth = frame.trimmed ? frame.sourceWidth : frame.width;
        const long long sourceHeight = frame.trimmed ? frame.sourceHeight : frame.height;
        const long long offsetX = frame.trimmed ? frame.offsetX : 0;
        // Measured from the bottom, as Unity does.
        const long long offsetY =
            frame.trimmed ? frame.sourceHeight - frame.offsetY - frame.height : 0;
        out += escapedName(frame.name);
        for (const long long value :
             {frame.x, page.height - frame.y - frame.height, frame.width, frame.height}) {
            out += ';';
            appendInteger(out, value);
        }
        out += "; ";
        appendNumber(out, frame.width == 0 ? 0.5
                                           : (pivot.x * static_cast<double>(sourceWidth) -
                                              static_cast<double>(offsetX)) /
                                                 static_cast<double>(frame.width));
        out += ';';
        // Unity's pivot counts up from the bottom; ours down from the top.
        appendNumber(out, frame.height == 0 ? 0.5
                                            : ((1 - pivot.y) * static_cast<double>(sourceHeight) -
                                               static_cast<double>(offsetY)) /
                                                  static_cast<double>(frame.height));
        // Unity's 9-slice border is measured inside the sprite's own (trimmed) rectangle.
        const AtlasInsets inset =
            frame.borders ? insetsInRegion(frame, *frame.borders) : AtlasInsets{};
        out += "; ";
        bool first = true;
        for (const long long value : {inset.left, inset.right, inset.top, inset.bottom}) {
            if (!first) out += ';';
            first = false;
            appendInteger(out, value);
        }
        out += '\n';
    }
    return out;
}

}  // namespace vorlim
