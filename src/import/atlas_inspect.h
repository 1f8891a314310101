#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorlim {

// What a sheet of an atlas costs and how well it is filled.
struct SheetReport {
    std::string image;  // the image's path, beside the data file
    long long width = 0;
    long long height = 0;
    std::size_t sprites = 0;
    double covered = 0;  // share of the sheet's pixels inside a frame
    // Share of the pixels inside frames that are wholly transparent; none without the image.
    std::optional<double> transparentInFrames;
    std::uint64_t rgbaBytes = 0;  // in video memory as 8-bit RGBA
};

struct AtlasReport {
    std::string path;
    std::vector<SheetReport> sheets;
    // Frames outside their sheet, overlapping frames, names given twice, a missing image; one
    // line each.
    std::vector<std::string> problems;
};

// The data file read, its sheets' images decoded (the size the file gives is checked against
// theirs) and measured; the reason when the file cannot be read at all.
std::variant<AtlasReport, std::string> inspectAtlas(const std::string& path);

}  // namespace vorlim
