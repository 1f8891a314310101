#include <benchmark/benchmark.h>
#include <zlib.h>

#include <array>
#include <cstring>
#include <map>
#include <random>
#include <vector>

#include "base/worker_threads.h"
#include "bench_images.h"
#include "bench_sets.h"
#include "image/image.h"
#include "image/image_ops.h"
#include "image/png/png_writer.h"

namespace vorlim {
namespace {

using bench::noisyImage;

// A sheet as the export makes it: packed rows of smooth sprites with transparent gaps.
Image smoothSheet(int side) {
    Image sheet = *Image::create(side, side);
    const Image sprite = *resampleMitchell(noisyImage(16, 16, 1), 96, 80);
    for (int y = 0; y + 80 <= side * 3 / 4; y += 84)
        for (int x = 0; x + 96 <= side; x += 100)
            blendImage(sheet, sprite, x, y, BlendRule::SourceOver, boundsOf(sheet));
    return sheet;
}

// Sprites of a few flat colours, every art pixel drawn 4 x 4.
Image pixelArtSheet(int side) {
    std::mt19937 random(7);
    const std::array<Rgba8, 5> palette = {Rgba8{20, 12, 28, 255},
                                          {68, 36, 52, 255},
                                          {48, 52, 109, 255},
                                          {133, 76, 48, 255},
                                          {210, 125, 44, 255}};
    Image sheet = *Image::create(side, side);
    for (int top = 0; top + 64 <= side; top += 68)
        for (int left = 0; left + 64 <= side; left += 68)
            for (int y = 0; y < 64; y += 4)
                for (int x = 0; x < 64; x += 4) {
                    const auto colour = static_cast<std::size_t>(random() % 7);
                    if (colour >= palette.size()) continue;
                    for (int dy = 0; dy < 4; ++dy)
                        for (int dx = 0; dx < 4; ++dx)
                            sheet.setPixel(left + x + dx, top + y + dy, palette[colour]);
                }
    return sheet;
}

// A few sprites on a sheet left mostly transparent.
Image mostlyEmptySheet(int side) {
    Image sheet = *Image::create(side, side);
    const Image sprite = *resampleMitchell(noisyImage(16, 16, 3), 200, 160);
    for (int i = 0; i < 12; ++i) {
        blendImage(sheet, sprite, (i * 997) % (side - 200), (i * 613) % (side - 160),
                   BlendRule::SourceOver, boundsOf(sheet));
    }
    return sheet;
}

// Mixed art as a pack makes it: noisy, smooth and flat sprites of 32-160 px side by side.
Image mixedSheet(int side) {
    Image sheet = *Image::create(side, side);
    std::mt19937 random(13);
    std::uniform_int_distribution<int> extent(32, 160);
    int x = 0, y = 0, rowHeight = 0;
    for (int i = 0; y < side; ++i) {
        const int w = extent(random), h = extent(random);
        if (x + w > side) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (y + h > side) break;
        Image sprite = i % 3 == 0   ? bench::noisySprite(w, h, random)
                       : i % 3 == 1 ? *resampleMitchell(noisyImage(8, 8, i), w, h)
                                    : bench::paletteArtSheet(std::max(w, h));
        blendImage(sheet, sprite, x, y, BlendRule::SourceOver, boundsOf(sheet));
        x += w;
        rowHeight = std::max(rowHeight, h);
    }
    return sheet;
}

enum Sheet { Smooth, Noisy, PixelArt, MostlyEmpty, Mixed };

const Image& sheet4096(int kind) {
    static const std::array<Image, 5> sheets = {smoothSheet(4096), noisyImage(4096, 4096, 2),
                                                pixelArtSheet(4096), mostlyEmptySheet(4096),
                                                mixedSheet(4096)};
    return sheets.at(static_cast<std::size_t>(kind));
}

const char* sheetName(int kind) {
    static const std::array<const char*, 5> names = {"smooth", "noisy", "pixel art", "mostly empty",
                                                     "mixed"};
    return names.at(static_cast<std::size_t>(kind));
}

// The rows as the PNG holds them with filter None: each led by a zero type byte.
std::vector<std::uint8_t> unfilteredRows(const Image& image) {
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(image.height) * (image.rowBytes() + 1));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.row(y), image.row(y) + image.rowBytes());
    }
    return raw;
}

// The zlib data of a PNG: its IDAT chunks' lengths added up.
std::size_t idatBytes(const std::vector<std::uint8_t>& png) {
    std::size_t total = 0;
    for (std::size_t at = 8; at + 12 <= png.size();) {
        const std::size_t length = (std::size_t{png[at]} << 24) | (std::size_t{png[at + 1]} << 16) |
                                   (std::size_t{png[at + 2]} << 8) | png[at + 3];
        if (std::memcmp(&png[at + 4], "IDAT", 4) == 0) total += length;
        at += length + 12;
    }
    return total;
}

// One zlib stream's size per sheet, from the run of BM_Compress2Level9 (registered first).
std::map<int, std::size_t> oneStreamBytes;

// The floor for a one-thread PNG encoder: zlib alone on the same rows.
void BM_Compress2Level9(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const std::vector<std::uint8_t> raw = unfilteredRows(sheet4096(kind));
    std::vector<Bytef> out(compressBound(static_cast<uLong>(raw.size())));
    uLongf size = 0;
    for (auto _ : state) {
        size = static_cast<uLongf>(out.size());
        compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(sheetName(kind));
    state.counters["MiB_out"] = static_cast<double>(size) / (1024.0 * 1024.0);
    oneStreamBytes[kind] = size;
}

// The PNG encode stage of a 4096 x 4096 sheet with the default options, on a given number of
// threads. size_vs_one_stream: the file's zlib data over the size of one zlib stream.
void BM_EncodePng4096(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    setWorkerThreads(static_cast<int>(state.range(1)));
    const Image& sheet = sheet4096(kind);
    std::size_t bytes = 0;
    std::size_t zlibBytes = 0;
    for (auto _ : state) {
        std::optional<std::vector<std::uint8_t>> png = encodePng(sheet);
        bytes = png ? png->size() : 0;
        zlibBytes = png ? idatBytes(*png) : 0;
        benchmark::DoNotOptimize(png);
    }
    setWorkerThreads(0);
    state.SetLabel(sheetName(kind));
    state.counters["MiB_out"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
    if (const auto reference = oneStreamBytes.find(kind); reference != oneStreamBytes.end()) {
        state.counters["size_vs_one_stream"] =
            static_cast<double>(zlibBytes) / static_cast<double>(reference->second);
    }
}

// The filter options on every thread: what adaptive filtering and keeping the smaller file cost
// and save beside the default.
void BM_EncodePng4096Filter(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const auto filter = static_cast<PngFilter>(state.range(1));
    const Image& sheet = sheet4096(kind);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::vector<std::uint8_t>> png =
            encodePng(sheet, {.level = 9, .filter = filter});
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(png);
    }
    state.SetLabel(sheetName(kind));
    state.counters["MiB_out"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}

// --png-optimize on the sheets bench/compare-peers gives optipng (4096 x 4096 pixel art, icons
// and a photo, 2048 x 2048 sheets of 150 sprites of pixel art, smooth and mixed art), on a
// given number of threads: the file's size beside the plain file's and its pixel form (PNG's
// colour type).
void BM_EncodePngOptimize(benchmark::State& state) {
    static const std::array<Image, 6> sheets = {bench::paletteArtSheet(4096),
                                                bench::iconSheet(4096),
                                                bench::photoSheet(4096),
                                                bench::sheetOf150(bench::ArtKind::PixelArt),
                                                bench::sheetOf150(bench::ArtKind::Smooth),
                                                bench::sheetOf150(bench::ArtKind::Mixed)};
    static const std::array<const char*, 6> names = {"pixel art",      "icons",       "photo",
                                                     "pixel art 2048", "smooth 2048", "mixed 2048"};
    const auto kind = static_cast<std::size_t>(state.range(0));
    setWorkerThreads(static_cast<int>(state.range(1)));
    std::optional<std::vector<std::uint8_t>> png;
    for (auto _ : state) {
        png = encodePng(sheets.at(kind), {.filter = PngFilter::Smallest, .optimize = true});
        benchmark::DoNotOptimize(png);
    }
    const std::optional<std::vector<std::uint8_t>> plain = encodePng(sheets.at(kind));
    setWorkerThreads(0);
    state.SetLabel(names.at(kind));
    if (!png || !plain) {
        state.SkipWithError("not encoded");
        return;
    }
    state.counters["MiB_out"] = static_cast<double>(png->size()) / (1024.0 * 1024.0);
    state.counters["size_vs_plain"] =
        static_cast<double>(png->size()) / static_cast<double>(plain->size());
    state.counters["colour_type"] = (*png)[25];
}

BENCHMARK(BM_Compress2Level9)
    ->DenseRange(Smooth, Mixed)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(2)
    ->UseRealTime();
BENCHMARK(BM_EncodePng4096)
    ->ArgsProduct({{Smooth, Noisy, PixelArt, MostlyEmpty, Mixed}, {1, 2, 4, 8, 15}})
    ->ArgNames({"sheet", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0)
    ->UseRealTime();
BENCHMARK(BM_EncodePngOptimize)
    ->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 15}})
    ->ArgNames({"sheet", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BM_EncodePng4096Filter)
    ->ArgsProduct({{Smooth, Noisy, PixelArt},
                   {static_cast<int>(PngFilter::None), static_cast<int>(PngFilter::Adaptive),
                    static_cast<int>(PngFilter::Smallest)}})
    ->ArgNames({"sheet", "filter"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vorlim
