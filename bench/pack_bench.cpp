#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <random>
#include <vector>

#include "base/worker_threads.h"
#include "image/image.h"
#include "pack/pack.h"
#include "pack/pack_maxrects.h"
#include "pack/pack_sheets.h"
#include "pack/trim.h"

namespace {

using namespace vorlim;

std::vector<PixelSize> uniformSizes(int count, int low, int high, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> side(low, high);
    std::vector<PixelSize> sizes;
    for (int i = 0; i < count; ++i) sizes.push_back({side(random), side(random)});
    return sizes;
}

// Log-uniform sides: many small sprites, a few large ones, as in a game's mixed art.
std::vector<PixelSize> mixedSizes(int count, int low, int high, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<double> exponent(std::log(low), std::log(high));
    std::vector<PixelSize> sizes;
    for (int i = 0; i < count; ++i) {
        const auto side = [&] { return static_cast<int>(std::lround(std::exp(exponent(random)))); };
        sizes.push_back({side(), side()});
    }
    return sizes;
}

// Images of 64-256 px whose opaque part covers 20-60 % of each side somewhere inside.
std::vector<Image> imagesWithMargins(int count, unsigned seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> side(64, 256);
    std::uniform_real_distribution<double> share(0.2, 0.6);
    std::vector<Image> images;
    for (int i = 0; i < count; ++i) {
        Image image = *Image::create(side(random), side(random));
        const int w = std::max(1, static_cast<int>(image.width * share(random)));
        const int h = std::max(1, static_cast<int>(image.height * share(random)));
        const int x = std::uniform_int_distribution<int>(0, image.width - w)(random);
        const int y = std::uniform_int_distribution<int>(0, image.height - h)(random);
        for (int row = y; row < y + h; ++row) {
            for (int column = x; column < x + w; ++column)
                image.setPixel(column, row, {200, 90, 40, 255});
        }
        images.push_back(std::move(image));
    }
    return images;
}

std::vector<PackSize> asPackSizes(const std::vector<PixelSize>& sizes) {
    std::vector<PackSize> out;
    for (const PixelSize& s : sizes)
        out.push_back({static_cast<float>(s.width), static_cast<float>(s.height)});
    return out;
}

double spriteArea(const std::vector<PixelSize>& sizes) {
    double area = 0;
    for (const PixelSize& s : sizes) area += double(s.width) * s.height;
    return area;
}

// Every heuristic with every order into one large bin; occupancy is the sprites' area over the
// extent they use.
void packAllHeuristics(benchmark::State& state, const std::vector<PixelSize>& sizes, int bin) {
    BinPlacements placements;
    for (auto _ : state) {
        placements = packMaxRects(sizes, bin, bin, false);
        benchmark::DoNotOptimize(placements.data());
    }
    const PixelSize extent = usedExtent(sizes, placements);
    const auto placed = std::count_if(placements.begin(), placements.end(),
                                      [](const auto& p) { return p.has_value(); });
    state.counters["placed"] = static_cast<double>(placed);
    state.counters["occupancy"] = spriteArea(sizes) / (double(extent.width) * extent.height);
}

void BM_MaxRects1000Sprites32To160(benchmark::State& state) {
    packAllHeuristics(state, uniformSizes(1000, 32, 160, 1), 4096);
}
BENCHMARK(BM_MaxRects1000Sprites32To160)->Unit(benchmark::kMillisecond);

void BM_MaxRects10000Sprites16To80(benchmark::State& state) {
    packAllHeuristics(state, uniformSizes(10000, 16, 80, 2), 8192);
}
BENCHMARK(BM_MaxRects10000Sprites16To80)->Unit(benchmark::kMillisecond);

// --algorithm maxrects --size auto on the given number of threads (0: all), with the given
// effort and rotation: the sheet area chosen and how much of it the sprites cover.
void smallestSheet(benchmark::State& state, const std::vector<PixelSize>& sizes) {
    setWorkerThreads(static_cast<int>(state.range(0)));
    PackOptions options;
    options.algorithm = PackAlgorithm::MaxRects;
    options.effort = static_cast<PackEffort>(state.range(1));
    options.allowRotation = state.range(2) != 0;
    // The search's own work decides, never the clock.
    options.effortMilliseconds = 60'000;
    const SheetLimits limits;
    const std::vector<PackSize> packSizes = asPackSizes(sizes);
    std::optional<SizedPlacements> result;
    for (auto _ : state) {
        result = packSmallestSheet(packSizes, options, limits);
        benchmark::DoNotOptimize(result);
    }
    setWorkerThreads(0);
    if (!result) {
        state.SkipWithError("does not fit");
        return;
    }
    const double sheetArea = double(result->sheet.width) * result->sheet.height;
    state.counters["sheet_width"] = result->sheet.width;
    state.counters["sheet_height"] = result->sheet.height;
    state.counters["sheet_area"] = sheetArea;
    state.counters["used_per_total"] = spriteArea(sizes) / sheetArea;
}

// Threads (0: all), effort (fast, normal, best), rotation.
const std::vector<std::vector<std::int64_t>> kSearchArgs = {
    {1, 0},
    {static_cast<int>(PackEffort::Fast), static_cast<int>(PackEffort::Normal),
     static_cast<int>(PackEffort::Best)},
    {0, 1}};

void BM_SizeAuto1000Sprites32To160(benchmark::State& state) {
    smallestSheet(state, uniformSizes(1000, 32, 160, 3));
}
BENCHMARK(BM_SizeAuto1000Sprites32To160)
    ->ArgNames({"threads", "effort", "rotate"})
    ->ArgsProduct(kSearchArgs)
    ->Unit(benchmark::kMillisecond);

void BM_SizeAuto300MixedSprites8To512(benchmark::State& state) {
    smallestSheet(state, mixedSizes(300, 8, 512, 4));
}
BENCHMARK(BM_SizeAuto300MixedSprites8To512)
    ->ArgNames({"threads", "effort", "rotate"})
    ->ArgsProduct(kSearchArgs)
    ->Unit(benchmark::kMillisecond);

void BM_SizeAuto5000Icons16To64(benchmark::State& state) {
    smallestSheet(state, uniformSizes(5000, 16, 64, 6));
}
BENCHMARK(BM_SizeAuto5000Icons16To64)
    ->ArgNames({"threads", "effort", "rotate"})
    ->ArgsProduct(kSearchArgs)
    ->Unit(benchmark::kMillisecond);

void BM_SizeAuto500TrimmedSprites(benchmark::State& state) {
    const std::vector<Image> images = imagesWithMargins(500, 5);
    std::vector<PixelSize> trimmed;
    for (const Image& image : images) {
        const PixelRect r = opaqueBounds(image);
        trimmed.push_back({r.width, r.height});
    }
    smallestSheet(state, trimmed);
}
BENCHMARK(BM_SizeAuto500TrimmedSprites)
    ->ArgNames({"threads", "effort", "rotate"})
    ->ArgsProduct(kSearchArgs)
    ->Unit(benchmark::kMillisecond);

void BM_Rows1000Sprites(benchmark::State& state) {
    const std::vector<PackSize> sizes = asPackSizes(uniformSizes(1000, 32, 160, 1));
    PackOptions options;
    options.sheetWidth = 4096;
    for (auto _ : state) benchmark::DoNotOptimize(pack(sizes, options));
}
BENCHMARK(BM_Rows1000Sprites)->Unit(benchmark::kMillisecond);

}  // namespace
