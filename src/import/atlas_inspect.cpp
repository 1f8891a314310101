#include "import/atlas_inspect.h"

#include <algorithm>
#include <filesystem>
#include <map>

#include "base/quoted_text.h"
#include "image/codecs/image_codecs.h"
#include "image/textures/texture_format.h"
#include "import/atlas_readers.h"

namespace vorlim {

namespace {

std::string frameText(const AtlasFrame& frame) {
    return vorlim::quoted(frame.name) + " (" + std::to_string(frame.x) + "," +
           std::to_string(frame.y) + " " + std::to_string(frame.width) + "x" +
           std::to_string(frame.height) + ")";
}

bool overlap(const AtlasFrame& a, const AtlasFrame& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height &&
           b.y < a.y + a.height;
}

bool sameRegion(const AtlasFrame& a, const AtlasFrame& b) {
    return a.x == b.x && a.y == b.y && a.width == b.width && a.height == b.height;
}

// Frames that share part of the sheet without being the same region (as an alias is).
void addOverlaps(const AtlasData& data, std::vector<std::string>& problems) {
    std::vector<const AtlasFrame*> order;
    for (const AtlasFrame& frame : data.frames) {
        if (frame.width > 0 && frame.height > 0) order.push_back(&frame);
    }
    std::sort(order.begin(), order.end(), [](const AtlasFrame* a, const AtlasFrame* b) {
        return std::tie(a->sheet, a->x) < std::tie(b->sheet, b->x);
    });
    // Sorted by their left edges, each is compared only with those that start before it ends.
    for (std::size_t i = 0; i < order.size(); ++i) {
        for (std::size_t j = i + 1; j < order.size() && order[j]->sheet == order[i]->sheet &&
                                    order[j]->x < order[i]->x + order[i]->width;
             ++j) {
            if (overlap(*order[i], *order[j]) && !sameRegion(*order[i], *order[j])) {
                problems.push_back("the sprites " + frameText(*order[i]) + " and " +
                                   frameText(*order[j]) + " overlap");
            }
        }
    }
}

// Frame rows measured at most, summed over the frames: beyond, a file of many large frames
// laid over each other would take hours.
constexpr std::uint64_t kMostMeasuredRows = std::uint64_t{1} << 26;

// The covered share and the transparent share inside the frames: row by row, the frames
// crossing the row merged into runs, so that each pixel is counted once. False when the frames
// are too many to measure.
bool measure(const AtlasData& data, std::size_t sheet, const Image* image, SheetReport& report) {
    const long long width = report.width, height = report.height;
    if (width <= 0 || height <= 0) return true;
    struct Span {
        long long x0, y0, x1, y1;
    };
    std::vector<Span> spans;
    std::uint64_t rows = 0;
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        const Span span{std::clamp(frame.x, 0LL, width), std::clamp(frame.y, 0LL, height),
                        std::clamp(frame.x + frame.width, 0LL, width),
                        std::clamp(frame.y + frame.height, 0LL, height)};
        if (span.x0 >= span.x1 || span.y0 >= span.y1) continue;
        rows += static_cast<std::uint64_t>(span.y1 - span.y0);
        if (rows > kMostMeasuredRows) return false;
        spans.push_back(span);
    }
    std::sort(spans.begin(), spans.end(), [](const Span& a, const Span& b) { return a.y0 < b.y0; });
    std::uint64_t covered = 0, transparent = 0;
    std::vector<const Span*> active;
    std::vector<std::pair<long long, long long>> runs;
    std::size_t next = 0;
    for (long long y = 0; y < height; ++y) {
        while (next < spans.size() && spans[next].y0 == y) active.push_back(&spans[next++]);
        std::erase_if(active, [y](const Span* s) { return s->y1 <= y; });
        if (active.empty()) {
            if (next == spans.size()) break;
            y = spans[next].y0 - 1;
            continue;
        }
        runs.clear();
        for (const Span* s : active) runs.push_back({s->x0, s->x1});
        std::sort(runs.begin(), runs.end());
        long long end = 0;
        for (const auto& [x0, x1] : runs) {
            for (long long x = std::max(x0, end); x < x1; ++x) {
                ++covered;
                if (image && image->pixel(static_cast<int>(x), static_cast<int>(y)).a == 0) {
                    ++transparent;
                }
            }
            end = std::max(end, x1);
        }
    }
    report.covered =
        static_cast<double>(covered) / (static_cast<double>(width) * static_cast<double>(height));
    if (image) {
        report.transparentInFrames =
            covered == 0 ? 0 : static_cast<double>(transparent) / static_cast<double>(covered);
    }
    return true;
}

std::vector<SheetMemory> blockFormatMemory(std::uint64_t width, std::uint64_t height) {
    std::vector<SheetMemory> memory;
    for (const TextureFormatInfo& info : textureFormats()) {
        if (info.format != TextureFormat::Etc2) {
            memory.push_back(
                {std::string(info.label), texturePageBytes(info.format, false, width, height)});
            continue;
        }
        for (const bool alpha : {false, true}) {
            memory.push_back({std::string(info.label) + (alpha ? " RGBA" : " RGB"),
                              texturePageBytes(info.format, alpha, width, height)});
        }
    }
    return memory;
}

}  // namespace

std::variant<AtlasReport, std::string> inspectAtlas(const std::string& path) {
    auto read = readAtlasFile(path);
    if (auto* reason = std::get_if<std::string>(&read)) return std::move(*reason);
    const AtlasData& data = std::get<AtlasData>(read);
    AtlasReport report;
    report.path = path;
    const std::filesystem::path folder = std::filesystem::path(path).parent_path();

    std::map<std::string, std::size_t> names;
    for (const AtlasFrame& frame : data.frames) {
        if (++names[frame.name] == 2) {
            report.problems.push_back("the name " + vorlim::quoted(frame.name) + " is given twice");
        }
    }
    for (std::size_t k = 0; k < data.sheets.size(); ++k) {
        const AtlasSheet& sheet = data.sheets[k];
        SheetReport sheetReport;
        sheetReport.image = (folder / sheet.imageFileName).string();
        sheetReport.width = sheet.width;
        sheetReport.height = sheet.height;
        const std::optional<Image> image =
            sheet.imageFileName.empty() ? std::nullopt : loadImageFile(sheetReport.image);
        if (!image) {
            report.problems.push_back("the sheet's image " + vorlim::quoted(sheetReport.image) +
                                      " is missing or cannot be read");
        } else if (sheet.width <= 0 && sheet.height <= 0) {
            sheetReport.width = image->width;
            sheetReport.height = image->height;
        } else if (image->width != sheet.width || image->height != sheet.height) {
            report.problems.push_back("the sheet's image " + vorlim::quoted(sheetReport.image) +
                                      " is " + std::to_string(image->width) + "x" +
                                      std::to_string(image->height) + ", not the " +
                                      std::to_string(sheet.width) + "x" +
                                      std::to_string(sheet.height) + " the data file says");
        }
        for (const AtlasFrame& frame : data.frames) sheetReport.sprites += frame.sheet == k;
        const bool imageFits =
            image && image->width == sheetReport.width && image->height == sheetReport.height;
        if (!measure(data, k, imageFits ? &*image : nullptr, sheetReport)) {
            report.problems.push_back("the sheet " + vorlim::quoted(sheetReport.image) +
                                      " has too many large frames over each other to measure");
        }
        const auto width = static_cast<std::uint64_t>(std::max(0LL, sheetReport.width));
        const auto height = static_cast<std::uint64_t>(std::max(0LL, sheetReport.height));
        sheetReport.rgbaBytes = width * height * 4;
        sheetReport.blockFormats = blockFormatMemory(width, height);
        report.sheets.push_back(std::move(sheetReport));
    }
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet >= report.sheets.size()) continue;
        const SheetReport& sheet = report.sheets[frame.sheet];
        if (std::string outside = frameOutside(frame, {{}, sheet.width, sheet.height});
            !outside.empty()) {
            report.problems.push_back(std::move(outside));
        }
    }
    addOverlaps(data, report.problems);
    return report;
}

}  // namespace vorlim
