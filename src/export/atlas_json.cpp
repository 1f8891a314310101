#include "export/atlas_json.h"

#include <algorithm>
#include <cctype>
#include <unordered_set>

#include <nlohmann/json.hpp>

#include "base/utf8_text.h"
#include "export/integer_text.h"

namespace vorlim::atlas_json {

namespace {

// The base format a browser must support for Phaser to pick the page.
std::string_view phaserFormatFamily(const AtlasTexturePage& page) {
    switch (page.format) {
        case TextureFormat::Astc4x4:
        case TextureFormat::Astc6x6:
        case TextureFormat::Astc8x8:
            return "ASTC";
        case TextureFormat::Bc1:
        case TextureFormat::Bc3:
            return page.srgb ? "S3TCSRGB" : "S3TC";
        case TextureFormat::Bc7:
            return "BPTC";
        case TextureFormat::Etc2:
            return "ETC";
    }
    return "IMG";
}

constexpr std::string_view kAppName = "Vorlim Spritesheet Generator";

// Printable ASCII without quote or backslash goes between quotes as it is.
bool needsNoEscaping(std::string_view text) {
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u >= 0x7F || c == '"' || c == '\\') return false;
    }
    return true;
}

void appendQuoted(std::string& out, std::string_view text) {
    if (needsNoEscaping(text)) {
        out += '"';
        out += text;
        out += '"';
        return;
    }
    // Well-formed by then; replacing rather than throwing keeps a slip from ending the export.
    out += nlohmann::json(sanitizeUtf8(text))
               .dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void writeRect(Writer& out, long long x, long long y, long long w, long long h) {
    out.beginObject();
    out.key("x");
    out.integer(x);
    out.key("y");
    out.integer(y);
    out.key("w");
    out.integer(w);
    out.key("h");
    out.integer(h);
    out.end();
}

void writeSize(Writer& out, long long w, long long h) {
    out.beginObject();
    out.key("w");
    out.integer(w);
    out.key("h");
    out.integer(h);
    out.end();
}

}  // namespace

void Writer::beginValue() {
    if (afterKey_) {
        afterKey_ = false;
        return;
    }
    if (open_.empty()) return;
    out_ += open_.back().filled ? ",\n" : "\n";
    open_.back().filled = true;
    out_.append(open_.size(), '\t');
}

void Writer::open(char bracket, char closer) {
    beginValue();
    out_ += bracket;
    open_.push_back({closer, false});
}

void Writer::beginObject() {
    open('{', '}');
}

void Writer::beginArray() {
    open('[', ']');
}

void Writer::end() {
    const Level level = open_.back();
    open_.pop_back();
    // An empty one stays "{}" or "[]" on its line.
    if (level.filled) {
        out_ += '\n';
        out_.append(open_.size(), '\t');
    }
    out_ += level.closer;
}

void Writer::key(std::string_view name) {
    beginValue();
    appendQuoted(out_, name);
    out_ += ": ";
    afterKey_ = true;
}

void Writer::string(std::string_view text) {
    beginValue();
    appendQuoted(out_, text);
}

void Writer::integer(long long value) {
    beginValue();
    appendInteger(out_, value);
}

void Writer::boolean(bool value) {
    beginValue();
    out_ += value ? "true" : "false";
}

void Writer::number(double value) {
    beginValue();
    out_ += nlohmann::json(value).dump();
}

std::string Writer::finish() {
    out_ += '\n';
    return std::move(out_);
}

void writeFrameFields(Writer& out, const AtlasFrame& frame, const AtlasData& data,
                      std::initializer_list<std::string_view> pivotKeys) {
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    out.key("frame");
    writeRect(out, frame.x, frame.y, width, height);
    out.key("rotated");
    out.boolean(frame.rotated);
    out.key("trimmed");
    out.boolean(frame.trimmed);
    out.key("spriteSourceSize");
    if (frame.trimmed) {
        writeRect(out, frame.offsetX, frame.offsetY, width, height);
        out.key("sourceSize");
        writeSize(out, frame.sourceWidth, frame.sourceHeight);
    } else {
        writeRect(out, 0, 0, width, height);
        out.key("sourceSize");
        writeSize(out, width, height);
    }
    const AtlasPivot* pivot = pivotOf(frame, data);
    if (!pivot) return;
    for (const std::string_view key : pivotKeys) {
        out.key(key);
        out.beginObject();
        out.key("x");
        out.number(pivot->x);
        out.key("y");
        out.number(pivot->y);
        out.end();
    }
}

void writePixiBorders(Writer& out, const AtlasFrame& frame) {
    if (!frame.borders) return;
    out.key("borders");
    out.beginObject();
    out.key("left");
    out.integer(frame.borders->left);
    out.key("top");
    out.integer(frame.borders->top);
    out.key("right");
    out.integer(frame.borders->right);
    out.key("bottom");
    out.integer(frame.borders->bottom);
    out.end();
}

void writeScale9Borders(Writer& out, const AtlasFrame& frame) {
    if (!frame.borders) return;
    const AtlasInsets inside = insetsInRegion(frame, *frame.borders);
    const long long width = frame.rotated ? frame.height : frame.width;
    const long long height = frame.rotated ? frame.width : frame.height;
    out.key("scale9Borders");
    writeRect(out, inside.left, inside.top, std::max(0LL, width - inside.left - inside.right),
              std::max(0LL, height - inside.top - inside.bottom));
}

void writeFrameList(Writer& out, const AtlasData& data, std::size_t sheet) {
    out.beginArray();
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        out.beginObject();
        out.key("filename");
        out.string(frame.name);
        writeFrameFields(out, frame, data, {"pivot"});
        writeScale9Borders(out, frame);
        out.end();
    }
    out.end();
}

namespace {

// The animations a file lists, each name once (the first keeps it, as with repeated keys).
std::vector<const AtlasAnimation*> listedAnimations(const AtlasData& data,
                                                    std::optional<std::size_t> sheet) {
    std::vector<const AtlasAnimation*> listed;
    std::unordered_set<std::string> names;
    for (const AtlasAnimation& animation : data.animations) {
        const bool here =
            sheet ? animationOnSheet(animation, data, *sheet) : !animation.frames.empty();
        if (here && names.insert(sanitizeUtf8(animation.name)).second) listed.push_back(&animation);
    }
    return listed;
}

}  // namespace

void writeAnimations(Writer& out, const AtlasData& data, std::optional<std::size_t> sheet) {
    const std::vector<const AtlasAnimation*> listed = listedAnimations(data, sheet);
    if (listed.empty()) return;
    out.key("animations");
    out.beginObject();
    for (const AtlasAnimation* animation : listed) {
        out.key(animation->name);
        out.beginArray();
        for (const std::size_t frame : animation->frames) out.string(data.frames.at(frame).name);
        out.end();
    }
    out.end();
}

void writeAnimationSettings(Writer& out, const AtlasData& data, std::optional<std::size_t> sheet) {
    const std::vector<const AtlasAnimation*> listed = listedAnimations(data, sheet);
    if (listed.empty()) return;
    out.key("animations");
    out.beginObject();
    for (const AtlasAnimation* animation : listed) {
        out.key(animation->name);
        out.beginObject();
        out.key("frameRate");
        out.number(animation->framesPerSecond);
        out.key("repeat");
        out.integer(animation->loops ? -1 : 0);
        out.end();
    }
    out.end();
}

void writeProgramFields(Writer& out) {
    out.key("app");
    out.string(kAppName);
    out.key("version");
    out.string(VORLIM_VERSION);
}

void writeSheetFields(Writer& out, const AtlasSheet& sheet, bool numericScale) {
    out.key("image");
    out.string(sheet.imageFileName);
    out.key("format");
    out.string("RGBA8888");
    out.key("size");
    writeSize(out, sheet.width, sheet.height);
    out.key("scale");
    if (numericScale) {
        out.integer(1);
    } else {
        out.string("1");
    }
}

void writeTexturePages(Writer& out, const AtlasData& data, std::size_t sheet) {
    if (sheet >= data.texturePages.size()) return;
    // Each entry is one of Phaser's compressed texture entries ("format", "type", "textureURL");
    // PixiJS takes the "textureURL" as its spritesheet's imageFilename.
    out.key("compressedTextures");
    out.beginArray();
    for (const AtlasTexturePage& page : data.texturePages[sheet]) {
        out.beginObject();
        out.key("name");
        out.string(textureFormatInfo(page.format).name);
        out.key("format");
        out.string(phaserFormatFamily(page));
        out.key("type");
        std::string type(textureContainerName(page.container));
        for (char& c : type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        out.string(type);
        out.key("textureURL");
        out.string(page.fileName);
        out.end();
    }
    out.end();
}

}  // namespace vorlim::atlas_json
