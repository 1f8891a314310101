#include <benchmark/benchmark.h>

#include <random>

#include "bench_images.h"
#include "image/image.h"
#include "image/image_ops.h"

namespace vorlim {
namespace {

using bench::noisyImage;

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
