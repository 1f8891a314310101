#include "import/atlas_readers.h"

#include "base/path_text.h"
#include "base/quoted_text.h"
#include "import/atlas_format_readers.h"
#include "import/reader_values.h"
#include "io/file_read.h"

namespace vorlim {

namespace reader_values {

std::string frameFault(const AtlasFrame& frame) {
    const std::string what = "the sprite " + vorlim::quoted(frame.name);
    if (frame.width < 0 || frame.height < 0) return what + " has a negative size";
    if (frame.sourceWidth < 0 || frame.sourceHeight < 0) {
        return what + " has a negative source size";
    }
    if (frame.trimmed) {
        const long long width = frame.rotated ? frame.height : frame.width;
        const long long height = frame.rotated ? frame.width : frame.height;
        if (frame.offsetX < 0 || frame.offsetY < 0 || frame.offsetX + width > frame.sourceWidth ||
            frame.offsetY + height > frame.sourceHeight) {
            return what + " is trimmed to a part that lies outside its source";
        }
    }
    return {};
}

}  // namespace reader_values

namespace {

std::string_view withoutBlanks(std::string_view text) {
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t' || text.front() == '\r' ||
                             text.front() == '\n')) {
        text.remove_prefix(1);
    }
    return text;
}

bool endsWith(std::string_view name, std::string_view extension) {
    return name.size() >= extension.size() &&
           name.substr(name.size() - extension.size()) == extension;
}

}  // namespace

std::variant<AtlasData, std::string> parseAtlasText(std::string_view text,
                                                    std::string_view fileName) {
    const std::string_view start = withoutBlanks(text);
    if (start.starts_with("{")) return parseJsonAtlas(start);
    if (start.starts_with("<")) {
        if (start.find("<plist") != std::string_view::npos) return parseCocos2dPlist(start);
        return parseStarlingXml(start);
    }
    if (endsWith(fileName, ".tpsheet") || start.starts_with(":format=") || start.starts_with("#")) {
        return parseUnityTpsheet(text);
    }
    if (endsWith(fileName, ".tres")) {
        return std::string("a Godot resource is read with its folder: name the folder");
    }
    if (endsWith(fileName, ".atlas") || endsWith(fileName, ".txt")) return parseLibgdxAtlas(text);
    return std::string("it is in no atlas format known");
}

std::variant<AtlasData, std::string> readAtlasFile(const std::string& path) {
    if (pathKind(path) == PathKind::Directory) return readGodotFolder(path);
    const auto bytes = readWholeFile(path, kLargestAtlasFileBytes);
    if (!bytes) {
        switch (pathKind(path)) {
            case PathKind::Missing:
                return std::string("no such file");
            case PathKind::Directory:  // made since it was looked at
            case PathKind::Other:
                return std::string("not a regular file");
            case PathKind::RegularFile:
                break;
        }
        return std::string("it cannot be read, or is larger than 64 MiB");
    }
    const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    return parseAtlasText(text, fileNameOf(path));
}

std::string frameOutside(const AtlasFrame& frame, const AtlasSheet& sheet) {
    if (sheet.width <= 0 && sheet.height <= 0) return {};
    if (frame.x >= 0 && frame.y >= 0 && frame.x + frame.width <= sheet.width &&
        frame.y + frame.height <= sheet.height) {
        return {};
    }
    return "the sprite " + vorlim::quoted(frame.name) + " at " + std::to_string(frame.x) + "," +
           std::to_string(frame.y) + " " + std::to_string(frame.width) + "x" +
           std::to_string(frame.height) + " lies outside its sheet of " +
           std::to_string(sheet.width) + "x" + std::to_string(sheet.height);
}

std::string frameOutsideSheet(const AtlasData& data) {
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet >= data.sheets.size()) {
            return "the sprite " + vorlim::quoted(frame.name) + " lies on no sheet";
        }
        if (std::string outside = frameOutside(frame, data.sheets[frame.sheet]); !outside.empty()) {
            return outside;
        }
    }
    return {};
}

}  // namespace vorlim
