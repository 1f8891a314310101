#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace vorlim {

// What a sheet takes in video memory in one GPU format.
struct SheetMemory {
    std::string format;  // "ASTC 6x6", "ETC2 RGBA"
    std::uint64_t bytes = 0;
};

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
    // In each GPU block format the sheets can be written in, its sides padded up to whole
    // blocks; ETC2 both without alpha and with it, which doubles it.
    std::vector<SheetMemory> blockFormats;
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
