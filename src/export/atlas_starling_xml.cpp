#include "export/atlas_starling_xml.h"

#include <charconv>
#include <string_view>

#include "export/atlas_export.h"
#include "export/integer_text.h"

namespace vorlim {

namespace {

void appendAttribute(std::string& out, std::string_view name, long long value) {
    out += ' ';
    out += name;
    out += "=\"";
    appendInteger(out, value);
    out += '"';
}

// The shortest text that reads back as the same double, as Starling parses it with parseFloat.
void appendAttribute(std::string& out, std::string_view name, double value) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    out += ' ';
    out += name;
    out += "=\"";
    out.append(buffer, result.ptr);
    out += '"';
}

}  // namespace

std::string starlingXml(const AtlasData& data, std::size_t sheet) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n";
    xml +=
        "<TextureAtlas imagePath=\"" + xmlEscape(data.sheets.at(sheet).imageFileName) + "\">\r\n";
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        xml += "  <SubTexture name=\"" + xmlEscape(frame.name) + '"';
        appendAttribute(xml, "x", frame.x);
        appendAttribute(xml, "y", frame.y);
        appendAttribute(xml, "width", frame.width);
        appendAttribute(xml, "height", frame.height);
        if (frame.rotated) xml += " rotated=\"true\"";
        if (frame.trimmed) {
            appendAttribute(xml, "frameX", -frame.offsetX);
            appendAttribute(xml, "frameY", -frame.offsetY);
            appendAttribute(xml, "frameWidth", frame.sourceWidth);
            appendAttribute(xml, "frameHeight", frame.sourceHeight);
        }
        if (const AtlasPivot* pivot = pivotOf(frame, data)) {
            appendAttribute(xml, "pivotX", pivot->x * static_cast<double>(untrimmedWidth(frame)));
            appendAttribute(xml, "pivotY", pivot->y * static_cast<double>(untrimmedHeight(frame)));
        }
        xml += "/>\r\n";
    }
    xml += "</TextureAtlas>\r\n";
    return xml;
}

}  // namespace vorlim
