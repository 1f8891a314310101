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
// without the block grid of the format (of 8x8 blocks with mipmaps); the counter is the aligned
// sheet's area over the other's.
void blockGridArea(benchmark::State& state, bool mipmaps) {
    const int formatIndex = static_cast<int>(state.range(0));
    const TextureFormat format = textureFormats()[static_cast<std::size_t>(formatIndex)].format;
    std::mt19937 random(7);
    std::uniform_int_distribution<int> side(8, 160);
    std::vector<PackSize> sizes(1000);
    for (PackSize& s : sizes)
        s = {static_cast<float>(side(random)), static_cast<float>(side(random))};
    PackSettings aligned;
    aligned.textures.formats = {format};
    aligned.textures.mipmaps = mipmaps;
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    SheetLimits limits;
    limits.maxSide = 8192;
    double ratio = 0;
    for (auto _ : state) {
        std::vector<PackSize> onGrid;
        for (const PackSize& s : sizes) onGrid.push_back(onBlockGrid(s, aligned));
        const PackedSheets plain = packSheets(sizes, options, limits);
        const PackedSheets grid = packSheets(onGrid, options, limits);
        const auto area = [](const PackedSheets& p) {
            double a = 0;
            for (const SheetSize& s : p.sheets) a += static_cast<double>(s.width) * s.height;
            return a;
        };
        const TextureFormatInfo& info = textureFormatInfo(format);
        // The page's sides grow to whole blocks (whole cells, with mipmaps) too.
        const int across = info.blockWidth * (mipmaps ? kMipmapGridFactor : 1);
        const int down = info.blockHeight * (mipmaps ? kMipmapGridFactor : 1);
        double gridArea = 0;
        for (const SheetSize& s : grid.sheets) {
            gridArea += static_cast<double>((s.width + across - 1) / across * across) *
                        ((s.height + down - 1) / down * down);
        }
        ratio = gridArea / area(plain);
    }
    state.counters["area_ratio"] = ratio;
    state.SetLabel(std::string(textureFormatInfo(format).name));
}

void BlockGridArea(benchmark::State& state) {
    blockGridArea(state, false);
}

void BlockGridAreaMipmaps(benchmark::State& state) {
    blockGridArea(state, true);
}

BENCHMARK(BlockGridArea)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BlockGridAreaMipmaps)->DenseRange(0, 6)->Unit(benchmark::kMillisecond)->Iterations(1);

const bool kRegistered = (registerEncoders(), true);

}  // namespace
}  // namespace vorlim::bench
