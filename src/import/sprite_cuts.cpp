#include "import/sprite_cuts.h"

#include <set>

#include "base/quoted_text.h"
#include "import/atlas_readers.h"

namespace vorlim {

namespace {

bool isPartFine(std::string_view part) {
    if (part.empty() || part == "." || part == "..") return false;
    if (part.front() == ' ' || part.back() == ' ') return false;
    for (const char c : part) {
        const auto u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7F ||
            std::string_view("\\:*?\"<>|").find(c) != std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool endsWithPng(std::string_view name) {
    if (name.size() < 4) return false;
    std::string end(name.substr(name.size() - 4));
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

// The source pixel (x, y) of the upright sprite, in the sheet: a turned frame lies clockwise
// (its top edge down the region's right side) or counter-clockwise (up its left side).
std::pair<long long, long long> sheetPixel(const AtlasFrame& frame, RotationDirection rotation,
                                           long long x, long long y) {
    if (!frame.rotated) return {frame.x + x, frame.y + y};
    if (rotation == RotationDirection::Clockwise)
        return {frame.x + frame.width - 1 - y, frame.y + x};
    return {frame.x + y, frame.y + frame.height - 1 - x};
}

}  // namespace

bool nameMakesFile(std::string_view name) {
    for (std::size_t at = 0;;) {
        const std::size_t slash = name.find('/', at);
        if (!isPartFine(name.substr(at, slash - at))) return false;
        if (slash == std::string_view::npos) return true;
        at = slash + 1;
    }
}

std::string cutFileName(std::string_view name) {
    if (endsWithPng(name)) return std::string(name.substr(0, name.size() - 4)) + ".png";
    return std::string(name) + ".png";
}

std::variant<std::vector<std::string>, std::string> cutFiles(const AtlasData& data,
                                                             std::span<const Image> sheets) {
    std::vector<std::string> files;
    std::set<std::string> taken;
    for (const AtlasFrame& frame : data.frames) {
        const std::string what = "the sprite " + vorlim::quoted(frame.name);
        if (frame.sheet >= sheets.size()) return what + " lies on no sheet";
        const Image& sheet = sheets[frame.sheet];
        if (std::string outside = frameOutside(frame, AtlasSheet{{}, sheet.width, sheet.height});
            !outside.empty()) {
            return outside;
        }
        const long long width = untrimmedWidth(frame);
        const long long height = untrimmedHeight(frame);
        if (width < 1 || height < 1 || width > kLargestCutSide || height > kLargestCutSide) {
            return what + " is " + std::to_string(width) + "x" + std::to_string(height) +
                   ", not 1 to " + std::to_string(kLargestCutSide) + " pixels a side";
        }
        if (!nameMakesFile(frame.name)) {
            return what +
                   " cannot be a file: no part of its name between '/' may be empty, '.' "
                   "or '..', begin or end with a blank, or hold a control character or "
                   "any of \\ : * ? \" < > |";
        }
        std::string file = cutFileName(frame.name);
        if (!taken.insert(file).second) {
            return "two sprites would both be written to " + vorlim::quoted(file);
        }
        files.push_back(std::move(file));
    }
    return files;
}

std::optional<Image> cutSprite(const AtlasFrame& frame, RotationDirection rotation,
                               const Image& sheet) {
    std::optional<Image> picture = Image::create(static_cast<int>(untrimmedWidth(frame)),
                                                 static_cast<int>(untrimmedHeight(frame)));
    if (!picture) return std::nullopt;
    const long long ownWidth = frame.rotated ? frame.height : frame.width;
    const long long ownHeight = frame.rotated ? frame.width : frame.height;
    const long long left = frame.trimmed ? frame.offsetX : 0;
    const long long top = frame.trimmed ? frame.offsetY : 0;
    for (long long y = 0; y < ownHeight; ++y) {
        for (long long x = 0; x < ownWidth; ++x) {
            const auto [sx, sy] = sheetPixel(frame, rotation, x, y);
            picture->setPixel(static_cast<int>(left + x), static_cast<int>(top + y),
                              sheet.pixel(static_cast<int>(sx), static_cast<int>(sy)));
        }
    }
    return picture;
}

}  // namespace vorlim
