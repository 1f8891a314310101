#include <vector>

#include "base/quoted_text.h"
#include "import/atlas_format_readers.h"
#include "import/reader_values.h"

namespace vorlim {

namespace {

std::string_view trimmedLine(std::string_view line) {
    while (!line.empty() && (line.back() == '\r' || line.back() == ' ' || line.back() == '\t')) {
        line.remove_suffix(1);
    }
    while (!line.empty() && (line.front() == ' ' || line.front() == '\t')) line.remove_prefix(1);
    return line;
}

// "a, b, c" as whole numbers; none unless there are `count` of them.
std::optional<std::vector<long long>> numbers(std::string_view text, std::size_t count) {
    std::vector<long long> values;
    while (values.size() < count) {
        const std::size_t comma = text.find(',');
        const auto value = reader_values::coordinate(text.substr(0, comma));
        if (!value) return std::nullopt;
        values.push_back(*value);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    if (values.size() != count) return std::nullopt;
    return values;
}

struct Region {
    AtlasFrame frame;
    long long width = 0, height = 0;  // upright, as "bounds" and "size" give them
    long long left = 0, bottom = 0, sourceWidth = -1, sourceHeight = -1;
};

std::string finish(Region& region, AtlasData& data) {
    AtlasFrame& frame = region.frame;
    frame.width = frame.rotated ? region.height : region.width;
    frame.height = frame.rotated ? region.width : region.height;
    frame.sourceWidth = region.width;
    frame.sourceHeight = region.height;
    if (region.sourceWidth >= 0 &&
        (region.sourceWidth != region.width || region.sourceHeight != region.height ||
         region.left != 0 || region.bottom != 0)) {
        frame.trimmed = true;
        frame.sourceWidth = region.sourceWidth;
        frame.sourceHeight = region.sourceHeight;
        frame.offsetX = region.left;
        // libGDX measures the offset from the bottom.
        frame.offsetY = region.sourceHeight - region.height - region.bottom;
    }
    if (std::string fault = reader_values::frameFault(frame); !fault.empty()) return fault;
    data.frames.push_back(std::move(frame));
    return {};
}

}  // namespace

std::variant<AtlasData, std::string> parseLibgdxAtlas(std::string_view text) {
    AtlasData data;
    data.rotation = RotationDirection::CounterClockwise;
    Region region;
    bool inRegion = false;
    bool pageStarts = true;  // the next line without a colon names a page
    std::size_t lineNumber = 0;
    for (std::size_t at = 0; at <= text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        const std::string_view line = trimmedLine(text.substr(at, end - at));
        at = end + 1;
        ++lineNumber;
        const std::string where = "line " + std::to_string(lineNumber);
        if (line.empty()) {
            pageStarts = true;
            continue;
        }
        const std::size_t colon = line.find(':');
        if (colon == std::string_view::npos) {
            if (inRegion) {
                if (std::string fault = finish(region, data); !fault.empty()) return fault;
                inRegion = false;
            }
            if (pageStarts) {
                data.sheets.push_back({std::string(line), 0, 0});
                pageStarts = false;
                continue;
            }
            region = Region{};
            inRegion = true;
            region.frame.name = std::string(line);
            region.frame.sheet = data.sheets.size() - 1;
            continue;
        }
        if (data.sheets.empty()) return where + ": a value before the first page's name";
        pageStarts = false;
        const std::string_view key = trimmedLine(line.substr(0, colon));
        const std::string_view value = trimmedLine(line.substr(colon + 1));
        const auto pair = [&](long long& a, long long& b) {
            const auto values = numbers(value, 2);
            if (!values) return false;
            a = (*values)[0];
            b = (*values)[1];
            return true;
        };
        bool read = true;
        if (!inRegion) {
            if (key == "size") {
                AtlasSheet& sheet = data.sheets.back();
                read = pair(sheet.width, sheet.height) && sheet.width >= 0 && sheet.height >= 0;
            }
        } else if (key == "bounds") {
            const auto values = numbers(value, 4);
            read = values.has_value();
            if (read) {
                region.frame.x = (*values)[0];
                region.frame.y = (*values)[1];
                region.width = (*values)[2];
                region.height = (*values)[3];
            }
        } else if (key == "xy") {
            read = pair(region.frame.x, region.frame.y);
        } else if (key == "size") {
            read = pair(region.width, region.height);
        } else if (key == "offsets") {
            const auto values = numbers(value, 4);
            read = values.has_value();
            if (read) {
                region.left = (*values)[0];
                region.bottom = (*values)[1];
                region.sourceWidth = (*values)[2];
                region.sourceHeight = (*values)[3];
            }
        } else if (key == "offset") {
            read = pair(region.left, region.bottom);
        } else if (key == "orig") {
            read = pair(region.sourceWidth, region.sourceHeight);
        } else if (key == "rotate") {
            region.frame.rotated = value == "true" || value == "90";
            read = region.frame.rotated || value == "false" || value == "0";
        }
        if (!read) {
            return where + ": " + vorlim::quoted(std::string(key)) + " has " +
                   vorlim::quoted(std::string(value)) + ", not whole numbers of pixels in range";
        }
    }
    if (inRegion) {
        if (std::string fault = finish(region, data); !fault.empty()) return fault;
    }
    if (data.sheets.empty()) return std::string("it names no page");
    return data;
}

}  // namespace vorlim
