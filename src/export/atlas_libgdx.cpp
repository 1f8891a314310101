#include <initializer_list>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/utf8_text.h"
#include "export/atlas_format.h"
#include "export/integer_text.h"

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
        appendInteger(out, value);
    }
    out += '\n';
}

void appendInsets(std::string& out, std::string_view key, const AtlasInsets& insets) {
    // libGDX's order: left, right, top, bottom.
    appendNumbers(out, key, {insets.left, insets.right, insets.top, insets.bottom});
}

// `index` places the frame in the animation its name then names.
void appendRegion(std::string& out, const AtlasFrame& frame, std::string_view name,
                  std::optional<std::size_t> index) {
    // Bounds and the original size are in the sprite's own orientation; the readers turn a
    // rotated region's footprint themselves.
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    out += sanitizeUtf8(name);
    out += '\n';
    appendNumbers(out, "bounds", {frame.x, frame.y, width, height});
    if (frame.trimmed) {
        // libGDX measures the offset from the bottom of the original image.
        const long long fromBottom = frame.sourceHeight - frame.offsetY - height;
        appendNumbers(out, "offsets",
                      {frame.offsetX, fromBottom, frame.sourceWidth, frame.sourceHeight});
    }
    if (frame.rotated) out += "rotate: 90\n";
    if (frame.borders) {
        // Both are measured from the edges of the packed region.
        appendInsets(out, "split", insetsInRegion(frame, *frame.borders));
        if (frame.padding) appendInsets(out, "pad", insetsInRegion(frame, *frame.padding));
    }
    if (index) appendNumbers(out, "index", {static_cast<long long>(*index)});
}

// Frames of an animation are listed under its name instead of their own, after the page's other
// frames, in play order with their place in it as the index: libGDX's findRegions then gives
// them in that order. A name given to two animations keeps the first, as in the JSON formats.
void appendPage(std::string& out, const AtlasData& data, std::size_t sheet) {
    std::vector<const AtlasAnimation*> listed;
    std::unordered_set<std::string> names;
    for (const AtlasAnimation& animation : data.animations) {
        if (names.insert(sanitizeUtf8(animation.name)).second) listed.push_back(&animation);
    }
    std::vector<bool> animated(data.frames.size());
    for (const AtlasAnimation* animation : listed) {
        for (const std::size_t frame : animation->frames) animated.at(frame) = true;
    }
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        const AtlasFrame& frame = data.frames[i];
        if (frame.sheet == sheet && !animated[i]) appendRegion(out, frame, frame.name, {});
    }
    for (const AtlasAnimation* animation : listed) {
        for (std::size_t index = 0; index < animation->frames.size(); ++index) {
            const AtlasFrame& frame = data.frames[animation->frames[index]];
            if (frame.sheet == sheet) appendRegion(out, frame, animation->name, index);
        }
    }
}

}  // namespace

bool libgdxHoldsName(std::string_view name) {
    // Lines are split at CR and LF and trimmed; a line with a colon is read as a field.
    const std::string written = sanitizeUtf8(name);
    if (written.empty() || written.find_first_of(":\r\n") != std::string::npos) return false;
    return !hasTrimmedEnd(written);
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
        appendPage(out, data, sheet);
    }
    return out;
}

}  // namespace vorlim
