#include <algorithm>
#include <charconv>
#include <cstdio>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/utf8_text.h"
#include "document/image_import.h"
#include "export/atlas_format.h"
#include "export/integer_text.h"

namespace vorlim {

namespace {

void appendPixels(std::string& out, long long value) {
    appendInteger(out, value);
    if (value != 0) out += "px";
}

void appendHex(std::string& out, unsigned value) {
    char buffer[8];
    std::snprintf(buffer, sizeof buffer, "%X", value);
    out += buffer;
}

// A class selector for the name, escaped as CSS.escape() does.
std::string classSelector(std::string_view name) {
    std::string out = ".";
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const auto u = static_cast<unsigned char>(c);
        const bool digit = c >= '0' && c <= '9';
        if (u < 0x20 || u == 0x7F || (digit && (i == 0 || (i == 1 && name[0] == '-')))) {
            out += '\\';
            appendHex(out, u);
            out += ' ';
        } else if (u >= 0x80 || digit || c == '-' || c == '_' || (c >= 'a' && c <= 'z') ||
                   (c >= 'A' && c <= 'Z')) {
            if (name == "-") out += '\\';
            out += c;
        } else {
            out += '\\';
            out += c;
        }
    }
    return out;
}

// The image's name as a relative URL: every byte but the unreserved ones percent-encoded, so
// that '#', '?' or '%' in a file name stay part of it.
std::string urlOf(std::string_view fileName) {
    std::string out;
    for (const char c : fileName) {
        const auto u = static_cast<unsigned char>(c);
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '.' || c == '_' || c == '~' || c == '@') {
            out += c;
        } else {
            out += '%';
            if (u < 0x10) out += '0';
            appendHex(out, u);
        }
    }
    return out;
}

std::string htmlEscape(std::string_view text) {
    std::string out;
    for (const char c : text) {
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
            default:
                out += c;
        }
    }
    return out;
}

// The frames the page shows: a name listed twice keeps its first frame.
std::vector<const AtlasFrame*> listedFrames(const AtlasData& data) {
    std::vector<const AtlasFrame*> frames;
    std::unordered_set<std::string> seen;
    for (const AtlasFrame& frame : data.frames) {
        if (seen.insert(sanitizeUtf8(frame.name)).second) frames.push_back(&frame);
    }
    return frames;
}

// The sheet at every resolution, for browsers that have image-set (the plain url before it is for
// those that do not). The size is the one of this atlas's sheet, which every variant's positions
// are in.
void appendImageSet(std::string& out, const AtlasData& data, std::size_t sheet) {
    out += "\tbackground-image: image-set(";
    for (std::size_t v = 0; v < data.resolutions.size(); ++v) {
        const SheetResolution& variant = data.resolutions[v];
        if (v > 0) out += ", ";
        out += "url(\"" + urlOf(variant.imageFileNames.at(sheet)) + "\") ";
        char buffer[32];
        const auto result = std::to_chars(buffer, buffer + sizeof buffer, variant.resolution);
        out.append(buffer, result.ptr);
        out += 'x';
    }
    out += ");\n\tbackground-size: ";
    appendPixels(out, data.sheets[sheet].width);
    out += ' ';
    appendPixels(out, data.sheets[sheet].height);
    out += ";\n";
}

std::string styleSheet(const AtlasData& data, const std::vector<const AtlasFrame*>& frames) {
    std::string out =
        "/* Made by vorlim-pack: one class per sprite, <div class=\"NAME\"></div> */\n";
    for (std::size_t sheet = 0; sheet < data.sheets.size(); ++sheet) {
        std::string selectors;
        for (const AtlasFrame* frame : frames) {
            if (frame->sheet != sheet) continue;
            if (!selectors.empty()) selectors += ",\n";
            selectors += classSelector(sanitizeUtf8(frame->name));
        }
        if (selectors.empty()) continue;
        out += '\n' + selectors + " {\n";
        out += "\tdisplay: inline-block;\n";
        out += "\tbackground-image: url(\"" + urlOf(data.sheets[sheet].imageFileName) + "\");\n";
        if (!data.resolutions.empty()) appendImageSet(out, data, sheet);
        out += "\tbackground-repeat: no-repeat;\n";
        out += "}\n";
    }
    out += '\n';
    for (const AtlasFrame* frame : frames) {
        out += classSelector(sanitizeUtf8(frame->name)) + " { width: ";
        appendPixels(out, frame->width);
        out += "; height: ";
        appendPixels(out, frame->height);
        out += "; background-position: ";
        appendPixels(out, -frame->x);
        out += ' ';
        appendPixels(out, -frame->y);
        out += ';';
        if (frame->trimmed) {
            // The cut-away border as margin, so the sprite takes its untrimmed place.
            out += " margin: ";
            appendPixels(out, frame->offsetY);
            out += ' ';
            appendPixels(out, frame->sourceWidth - frame->offsetX - frame->width);
            out += ' ';
            appendPixels(out, frame->sourceHeight - frame->offsetY - frame->height);
            out += ' ';
            appendPixels(out, frame->offsetX);
            out += ';';
        }
        out += " }\n";
    }
    return out;
}

std::string previewPage(const AtlasData& data, const std::vector<const AtlasFrame*>& frames,
                        std::string_view styleSheetName) {
    std::string out =
        "<!DOCTYPE html>\n"
        "<html>\n"
        "<head>\n"
        "<meta charset=\"utf-8\">\n"
        "<title>";
    out += htmlEscape(sanitizeUtf8(fileNameWithoutExtension(data.sheets.at(0).imageFileName)));
    out += "</title>\n<link rel=\"stylesheet\" href=\"" + urlOf(styleSheetName) + "\">\n";
    // Whole pixels everywhere: a sprite at a fraction of a pixel would show blurred.
    out +=
        "<style>body { display: flex; flex-wrap: wrap; align-items: flex-start; } "
        "figure { margin: 8px; } "
        "figcaption { font: 12px/16px sans-serif; overflow-wrap: anywhere; }</style>\n"
        "</head>\n"
        "<body>\n";
    for (const AtlasFrame* frame : frames) {
        const std::string name = htmlEscape(sanitizeUtf8(frame->name));
        const long long width = frame->trimmed ? frame->sourceWidth : frame->width;
        out += "<figure style=\"width: ";
        appendPixels(out, std::max(width, 96LL));
        out +=
            "\"><div class=\"" + name + "\"></div><figcaption>" + name + "</figcaption></figure>\n";
    }
    out += "</body>\n</html>\n";
    return out;
}

}  // namespace

bool cssHoldsName(std::string_view name) {
    // A class attribute is split at blanks.
    return !name.empty() && name.find_first_of(" \t\n\f\r") == std::string_view::npos;
}

// A style sheet with one class per sprite of every sheet, and a page that shows them all.
std::vector<AtlasFilePart> cssFiles(const AtlasData& data) {
    const std::vector<const AtlasFrame*> frames = listedFrames(data);
    const std::string base = fileNameWithoutExtension(data.sheets.at(0).imageFileName);
    return {{".css", styleSheet(data, frames)},
            {".html", previewPage(data, frames, base + ".css")}};
}

}  // namespace vorlim
