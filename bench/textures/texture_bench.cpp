// Encoding a 4096 x 4096 sheet of mixed art in each format on every thread, with the PSNR of
// the page on colour and alpha apart as counters; and how much sheet area the block grid costs.
#include <benchmark/benchmark.h>

#include <optional>
#include <random>
#include <string>

#include "atlas/texture_pages.h"
#include "image/textures/texture_containers.h"
#include "image/textures/texture_encode.h"
#include "pack/pack_sheets.h"
#include "textures/page_decode.h"
#include "textures/texture_sheet.h"

namespace vorlim::bench {
namespace {

const Image& sheet() {
    static const Image image = mixedArtSheet();
    return image;
}

void encodeFormat(benchmark::State& state, TextureFormat format, TextureQuality quality) {
    std::optional<CompressedTexture> page;
    for (auto _ : state) {
        TextureEncodeResult result = encodeTexture(sheet(), {format, quality, false, nullptr});
        if (!result.texture) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        page = std::move(result.texture);
        benchmark::DoNotOptimize(page->blocks.data());
    }
    const TextureFileResult file = textureFileBytes(TextureContainer::Ktx, {{&*page, 1}, false});
    std::string error;
    const std::optional<Image> decoded = decodePageFile(file.bytes, error);
    if (!decoded) {
        state.SkipWithError(error.c_str());
        return;
    }
    const Psnr psnr = psnrOf(sheet(), decoded->pixels.data());
    state.counters["rgb_dB"] = psnr.rgb;
    state.counters["alpha_dB"] = psnr.alpha;
}

// The full mipmap chain of the page, each level resampled and encoded.
void encodeLevels(benchmark::State& state, TextureFormat format) {
    std::size_t levels = 0;
    for (auto _ : state) {
        TextureLevelsResult result =
            encodeTextureLevels(sheet(), {format, TextureQuality::Medium, false, nullptr}, false);
        if (!result.error.empty()) {
            state.SkipWithError(result.error.c_str());
            return;
        }
        levels = result.levels.size();
        benchmark::DoNotOptimize(result.levels.back().blocks.data());
    }
    state.counters["levels"] = static_cast<double>(levels);
}

void registerEncoders() {
    for (const TextureFormatInfo& info : textureFormats()) {
        for (auto [quality, name] :
             {std::pair{TextureQuality::Fast, "fast"}, std::pair{TextureQuality::Medium, "medium"},
              std::pair{TextureQuality::Thorough, "thorough"}}) {
            // Thorough BC7 and ETC2 take minutes on this page; run them by filter.
            benchmark::RegisterBenchmark(
                ("Encode4096/" + std::string(info.name) + "/" + name).c_str(),
                [format = info.format, quality](benchmark::State& state) {
                    encodeFormat(state, format, quality);
                })
                ->Unit(benchmark::kMillisecond)
                ->UseRealTime()
                ->Iterations(1);
        }
        benchmark::RegisterBenchmark(
            ("EncodeLevels4096/" + std::string(info.name) + "/medium").c_str(),
            [format = info.format](benchmark::State& state) { encodeLevels(state, format); })
            ->Unit(benchmark::kMillisecond)
            ->UseRealTime()
            ->Iterations(1);
    }
}

// 1000 sprites of 8-160 pixels a side, packed with MaxRects on an automatic sheet with and
// without the block grid of the format, at the effort given; `area_ratio` is the aligned sheet's
// area over the other's, `cells_ratio` the aligned cells' own area over the sprites' (what the
// grid costs before any packing), and `fill` / `aligned_fill` how much of each sheet the sprites
// and the cells cover. No aligned packing can come below `floor_ratio`, the cells filling their
// sheet whole: cells_ratio x fill. With `mipmaps`, the grid of 8x8 blocks and the page's sides
// grown to whole cells.
void blockGridArea(benchmark::State& state, bool mipmaps) {
    const TextureFormatInfo& info = textureFormats()[static_cast<std::size_t>(state.range(0))];
    const auto effort = static_cast<PackEffort>(state.range(1));
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(8, 160);
    std::vector<PackSize> sizes(1000);
    for (PackSize& s : sizes)
        s = {static_cast<float>(side(random)), static_cast<float>(side(random))};
    PackSettings aligned;
    aligned.textures.formats = {info.format};
    aligned.textures.mipmaps = mipmaps;
    std::vector<PackSize> onGrid;
    for (const PackSize& s : sizes) onGrid.push_back(onBlockGrid(s, aligned));
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.effort = effort;
    // Best effort's search is a fixed amount of work; the deadline only keeps a slow machine
    // from taking minutes.
    options.effortMilliseconds = 60000;
    SheetLimits limits;
    limits.maxSide = 8192;
    const auto area = [](const std::vector<PackSize>& all) {
        double a = 0;
        for (const PackSize& s : all) a += static_cast<double>(s.width) * s.height;
        return a;
    };
    const auto sheetArea = [](const PackedSheets& p, int blockWidth, int blockHeight) {
        double a = 0;
        for (const SheetSize& s : p.sheets) {
            // The page's sides grow to whole blocks too.
            a += static_cast<double>((s.width + blockWidth - 1) / blockWidth * blockWidth) *
                 ((s.height + blockHeight - 1) / blockHeight * blockHeight);
        }
        return a;
    };
    double plainArea = 0, gridArea = 0;
    for (auto _ : state) {
        plainArea = sheetArea(packSheets(sizes, options, limits), 1, 1);
        const int cells = mipmaps ? kMipmapGridFactor : 1;
        gridArea = sheetArea(packSheets(onGrid, options, limits), info.blockWidth * cells,
                             info.blockHeight * cells);
    }
    state.counters["area_ratio"] = gridArea / plainArea;
    state.counters["cells_ratio"] = area(onGrid) / area(sizes);
    state.counters["fill"] = area(sizes) / plainArea;
    state.counters["aligned_fill"] = area(onGrid) / gridArea;
    state.counters["floor_ratio"] = area(onGrid) / plainArea;
    state.SetLabel(std::string(info.name) + (effort == PackEffort::Best ? " best" : " normal"));
}

void BlockGridArea(benchmark::State& state) {
    blockGridArea(state, false);
}

void BlockGridAreaMipmaps(benchmark::State& state) {
    blockGridArea(state, true);
}

BENCHMARK(BlockGridArea)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1),
                   {static_cast<int>(PackEffort::Normal), static_cast<int>(PackEffort::Best)}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);
BENCHMARK(BlockGridAreaMipmaps)
    ->ArgsProduct({benchmark::CreateDenseRange(0, 6, 1), {static_cast<int>(PackEffort::Normal)}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

const bool kRegistered = (registerEncoders(), true);

}  // namespace
}  // namespace vorlim::bench
