#include "base/quoted_text.h"
#include "import/atlas_format_readers.h"
#include "import/reader_values.h"

namespace vorlim {

namespace {

std::string unescapedName(std::string_view name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == '%' && i + 2 < name.size()) {
            const std::string_view code = name.substr(i, 3);
            const char c = code == "%25"   ? '%'
                           : code == "%23" ? '#'
                           : code == "%3A" ? ':'
                           : code == "%3B" ? ';'
                                           : '\0';
            if (c != '\0') {
                out += c;
                i += 2;
                continue;
            }
        }
        out += name[i];
    }
    return out;
}

std::vector<std::string_view> fields(std::string_view line) {
    std::vector<std::string_view> parts;
    for (std::size_t at = 0;;) {
        const std::size_t next = line.find(';', at);
        parts.push_back(line.substr(at, next - at));
        if (next == std::string_view::npos) return parts;
        at = next + 1;
    }
}

}  // namespace

std::variant<AtlasData, std::string> parseUnityTpsheet(std::string_view text) {
    AtlasData data;
    data.sheets.emplace_back();
    AtlasSheet& sheet = data.sheets.back();
    bool sized = false;
    std::size_t lineNumber = 0;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t end = std::min(text.find('\n', at), text.size());
        std::string_view line = text.substr(at, end - at);
        at = end + 1;
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string where = "line " + std::to_string(lineNumber);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == ':') {
            if (line.starts_with(":texture=")) sheet.imageFileName = line.substr(9);
            if (line.starts_with(":size=")) {
                const std::string_view size = line.substr(6);
                const std::size_t x = size.find('x');
                const auto w = reader_values::coordinate(size.substr(0, x));
                const auto h = x == std::string_view::npos
                                   ? std::nullopt
                                   : reader_values::coordinate(size.substr(x + 1));
                if (!w || !h || *w < 0 || *h < 0) return where + ": the size is not WxH";
                sheet.width = *w;
                sheet.height = *h;
                sized = true;
            }
            continue;
        }
        const std::vector<std::string_view> parts = fields(line);
        if (parts.size() < 5) return where + ": a sprite needs a name, x, y, width and height";
        AtlasFrame frame;
        frame.name = unescapedName(parts[0]);
        long long* into[] = {&frame.x, &frame.y, &frame.width, &frame.height};
        for (std::size_t i = 0; i < 4; ++i) {
            const auto value = reader_values::coordinate(parts[i + 1]);
            if (!value) {
                return where + ": the sprite " + vorlim::quoted(frame.name) + " has " +
                       vorlim::quoted(parts[i + 1]) + ", not a whole number of pixels in range";
            }
            *into[i] = *value;
        }
        if (!sized) return where + ": a sprite before the sheet's :size";
        // Unity counts rows from the bottom.
        frame.y = sheet.height - frame.y - frame.height;
        frame.sourceWidth = frame.width;
        frame.sourceHeight = frame.height;
        if (parts.size() >= 7) {
            const auto px = reader_values::fraction(parts[5]);
            const auto py = reader_values::fraction(parts[6]);
            if (px && py) frame.pivot = AtlasPivot{*px, 1 - *py};
        }
        if (std::string fault = reader_values::frameFault(frame); !fault.empty()) return fault;
        data.frames.push_back(std::move(frame));
    }
    if (!sized) return std::string("it has no :size");
    return data;
}

}  // namespace vorlim
