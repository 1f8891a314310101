#include <benchmark/benchmark.h>
#include <zlib.h>

#include <random>
#include <vector>

#include "document/image.h"
#include "document/imaging/image_ops.h"
#include "document/imaging/png_writer.h"

namespace vorlim {
namespace {

Image noisyImage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Image image = *Image::create(width, height);
    for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    return image;
}

// A sheet as the export makes it: packed rows of smooth sprites with transparent gaps.
Image spritesheet(int side) {
    Image sheet = *Image::create(side, side);
    const Image sprite = *resampleMitchell(noisyImage(16, 16, 1), 96, 80);
    for (int y = 0; y + 80 <= side * 3 / 4; y += 84)
        for (int x = 0; x + 96 <= side; x += 100)
            blendImage(sheet, sprite, x, y, BlendRule::SourceOver, boundsOf(sheet));
    return sheet;
}

void resampleBenchmark(benchmark::State& state, int from, int to) {
    const Image source = noisyImage(from, from, 2);
    for (auto _ : state) {
        std::optional<Image> scaled = resampleMitchell(source, to, to);
        benchmark::DoNotOptimize(scaled);
    }
    state.counters["output_Mpx/s"] = benchmark::Counter(
        static_cast<double>(to) * to * static_cast<double>(state.iterations()) / 1e6,
        benchmark::Counter::kIsRate);
}

void BM_Resample128To1024(benchmark::State& state) {
    resampleBenchmark(state, 128, 1024);
}
void BM_Resample4096To128(benchmark::State& state) {
    resampleBenchmark(state, 4096, 128);
}
BENCHMARK(BM_Resample128To1024)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Resample4096To128)->Unit(benchmark::kMillisecond);

void BM_EncodePng4096(benchmark::State& state) {
    const Image sheet = spritesheet(4096);
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::optional<std::vector<std::uint8_t>> png = encodePng(sheet);
        bytes = png ? png->size() : 0;
        benchmark::DoNotOptimize(png);
    }
    state.counters["MiB_out"] = static_cast<double>(bytes) / (1024.0 * 1024.0);
}
BENCHMARK(BM_EncodePng4096)->Unit(benchmark::kMillisecond)->Iterations(3);

// The floor for the PNG encoder: zlib alone on the same rows, each led by its filter byte.
void BM_Compress2Level9Of4096Rows(benchmark::State& state) {
    const Image sheet = spritesheet(4096);
    std::vector<std::uint8_t> raw;
    raw.reserve(static_cast<std::size_t>(sheet.height) * (sheet.rowBytes() + 1));
    for (int y = 0; y < sheet.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), sheet.row(y), sheet.row(y) + sheet.rowBytes());
    }
    std::vector<Bytef> out(compressBound(static_cast<uLong>(raw.size())));
    uLongf size = 0;
    for (auto _ : state) {
        size = static_cast<uLongf>(out.size());
        compress2(out.data(), &size, raw.data(), static_cast<uLong>(raw.size()), 9);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["MiB_out"] = static_cast<double>(size) / (1024.0 * 1024.0);
}
BENCHMARK(BM_Compress2Level9Of4096Rows)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vorlim
