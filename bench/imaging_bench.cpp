#include <benchmark/benchmark.h>

#include <random>

#include "document/image.h"
#include "document/imaging/image_ops.h"

namespace vorlim {
namespace {

Image noisyImage(int width, int height, unsigned seed) {
    std::mt19937 random(seed);
    Image image = *Image::create(width, height);
    for (std::uint8_t& byte : image.pixels) byte = static_cast<std::uint8_t>(random());
    return image;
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

}  // namespace
}  // namespace vorlim
