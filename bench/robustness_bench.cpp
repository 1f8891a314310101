// Opening a layout of 100,000 sprites, whose images are absent, missing or all one file.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <random>

#include "document/layout_files.h"
#include "document/layout_text.h"
#include "image/png/png_writer.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

constexpr int kSprites = 100000;

enum class Sources { None, EachMissing, OneImage };

// The layout file, and the image its sprites share when there is one.
std::pair<fs::path, fs::path> writeLayout(Sources sources) {
    std::random_device seed;
    const std::string stem = "vorlim-bench-" + std::to_string(seed());
    const fs::path path = fs::temp_directory_path() / (stem + ".layout");
    const fs::path image = fs::temp_directory_path() / (stem + ".png");
    if (sources == Sources::OneImage) writePngFile(*Image::create(32, 32), image.string());
    ElementList elements;
    elements.reserve(kSprites);
    for (int i = 0; i < kSprites; ++i) {
        std::string source;
        if (sources == Sources::EachMissing) source = "/nonexistent/" + std::to_string(i) + ".png";
        if (sources == Sources::OneImage) source = image.string();
        elements.push_back({i, float(i % 1000), float(i / 1000), 32, 32, source,
                            "sprite" + std::to_string(i), 0, 0});
    }
    std::ofstream(path, std::ios::binary) << serializeLayout(elements);
    return {path, image};
}

void BM_OpenHundredThousandSprites(benchmark::State& state, Sources sources) {
    const auto [path, image] = writeLayout(sources);
    for (auto _ : state) {
        // A fresh editor each time: nothing is reused from an earlier open.
        Editor editor;
        if (readLayoutFile(editor, path.string()) != LayoutReadResult::Loaded)
            state.SkipWithError("the layout did not load");
        benchmark::DoNotOptimize(editor.doc.elements.data());
    }
    state.SetLabel(std::to_string(fs::file_size(path) / 1024) + " KiB file");
    fs::remove(path);
    fs::remove(image);
}
BENCHMARK_CAPTURE(BM_OpenHundredThousandSprites, no_images, Sources::None)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHundredThousandSprites, each_image_missing, Sources::EachMissing)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_OpenHundredThousandSprites, all_one_image, Sources::OneImage)
    ->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlim
