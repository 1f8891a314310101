#include <map>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/utf8_text.h"
#include "export/atlas_export.h"
#include "export/atlas_format.h"
#include "export/integer_text.h"

namespace vorlim {

namespace {

// Half of `twice`: an offset from a centre can fall on half a pixel.
void appendHalf(std::string& out, long long twice) {
    if (twice % 2 == 0) {
        appendInteger(out, twice / 2);
        return;
    }
    if (twice < 0) out += '-';
    const long long magnitude = twice < 0 ? -twice : twice;
    appendInteger(out, magnitude / 2);
    out += ".5";
}

void appendKey(std::string& out, std::string_view indent, std::string_view key) {
    out += indent;
    out += "<key>";
    out += xmlEscape(key);
    out += "</key>\n";
}

void appendString(std::string& out, std::string_view indent, std::string_view key,
                  std::string_view value) {
    appendKey(out, indent, key);
    out += indent;
    out += "<string>";
    out += xmlEscape(value);
    out += "</string>\n";
}

std::string sizeText(long long width, long long height) {
    std::string text = "{";
    appendInteger(text, width);
    text += ',';
    appendInteger(text, height);
    return text + '}';
}

void appendFrame(std::string& out, const AtlasFrame& frame,
                 const std::vector<std::string>& aliases) {
    constexpr std::string_view indent = "\t\t\t\t";
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    const long long sourceWidth = frame.trimmed ? frame.sourceWidth : width;
    const long long sourceHeight = frame.trimmed ? frame.sourceHeight : height;
    const long long offsetX = frame.trimmed ? frame.offsetX : 0;
    const long long offsetY = frame.trimmed ? frame.offsetY : 0;

    appendKey(out, indent, "aliases");
    if (aliases.empty()) {
        out += "\t\t\t\t<array/>\n";
    } else {
        out += "\t\t\t\t<array>\n";
        for (const std::string& alias : aliases) {
            out += "\t\t\t\t\t<string>" + xmlEscape(alias) + "</string>\n";
        }
        out += "\t\t\t\t</array>\n";
    }
    // From the source's centre to the region's, y up.
    std::string offset = "{";
    appendHalf(offset, 2 * offsetX + width - sourceWidth);
    offset += ',';
    appendHalf(offset, sourceHeight - 2 * offsetY - height);
    offset += '}';
    appendString(out, indent, "spriteOffset", offset);
    appendString(out, indent, "spriteSize", sizeText(width, height));
    appendString(out, indent, "spriteSourceSize", sizeText(sourceWidth, sourceHeight));
    // The rectangle's size is the sprite's own, turned or not, as the frame cache reads it.
    std::string rect = "{{";
    appendInteger(rect, frame.x);
    rect += ',';
    appendInteger(rect, frame.y);
    rect += "},";
    rect += sizeText(width, height);
    rect += '}';
    appendString(out, indent, "textureRect", rect);
    appendKey(out, indent, "textureRotated");
    out += frame.rotated ? "\t\t\t\t<true/>\n" : "\t\t\t\t<false/>\n";
}

}  // namespace

bool cocos2dHoldsName(std::string_view name) {
    // XML 1.0 has no way to write the other control characters.
    for (const char c : name) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 && c != '\t' && c != '\n' && c != '\r') return false;
    }
    return true;
}

// Property list format 3 of Cocos2d-x's sprite frame cache, also read by Cocos Creator.
std::string cocos2dText(const AtlasData& data, std::size_t sheet) {
    // A shared region is listed once, its other names as its aliases; the cache files an alias
    // under its own name. A name already listed keeps its first frame.
    std::unordered_set<std::string> seen;
    std::vector<std::size_t> listed;
    std::unordered_set<std::size_t> listedSet;
    std::map<std::size_t, std::vector<std::string>> aliases;
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        const AtlasFrame& frame = data.frames[i];
        if (frame.sheet != sheet) continue;
        std::string name = sanitizeUtf8(frame.name);
        if (!seen.insert(name).second) continue;
        if (frame.aliasOf && listedSet.count(*frame.aliasOf)) {
            aliases[*frame.aliasOf].push_back(std::move(name));
        } else {
            listed.push_back(i);
            listedSet.insert(i);
        }
    }

    std::string out =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
        "<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
        "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
        "<plist version=\"1.0\">\n"
        "\t<dict>\n"
        "\t\t<key>frames</key>\n"
        "\t\t<dict>\n";
    for (const std::size_t i : listed) {
        appendKey(out, "\t\t\t", data.frames[i].name);
        out += "\t\t\t<dict>\n";
        appendFrame(out, data.frames[i], aliases[i]);
        out += "\t\t\t</dict>\n";
    }
    const AtlasSheet& page = data.sheets.at(sheet);
    out += "\t\t</dict>\n";
    out += "\t\t<key>metadata</key>\n";
    out += "\t\t<dict>\n";
    appendKey(out, "\t\t\t", "format");
    out += "\t\t\t<integer>3</integer>\n";
    appendString(out, "\t\t\t", "pixelFormat", "RGBA8888");
    appendKey(out, "\t\t\t", "premultiplyAlpha");
    out += data.premultipliedAlpha ? "\t\t\t<true/>\n" : "\t\t\t<false/>\n";
    appendString(out, "\t\t\t", "realTextureFileName", page.imageFileName);
    appendString(out, "\t\t\t", "size", sizeText(page.width, page.height));
    appendString(out, "\t\t\t", "textureFileName", page.imageFileName);
    out += "\t\t</dict>\n";
    out += "\t</dict>\n";
    out += "</plist>\n";
    return out;
}

}  // namespace vorlim
