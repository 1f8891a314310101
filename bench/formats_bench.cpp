// The text of every atlas data format for 10,000 sprites, as vorlim-pack writes it.
#include <benchmark/benchmark.h>

#include <string>

#include "export/atlas_format.h"

namespace vorlim {
namespace {

constexpr int kSprites = 10'000;

// Ten thousand sprites on two sheets, every third trimmed, every fifth turned, with path names.
AtlasData manySprites() {
    AtlasData data;
    data.sheets = {{"sheet.png", 4096, 4096}, {"sheet-1.png", 4096, 4096}};
    for (int i = 0; i < kSprites; ++i) {
        AtlasFrame frame;
        frame.name = "characters/hero " + std::to_string(i % 97) + "/walk_" + std::to_string(i);
        frame.sheet = static_cast<std::size_t>(i % 2);
        frame.x = (i * 37) % 4000;
        frame.y = (i * 53) % 4000;
        frame.width = 32 + i % 64;
        frame.height = 16 + i % 48;
        frame.rotated = i % 5 == 0;
        frame.trimmed = i % 3 == 0;
        frame.offsetX = frame.trimmed ? 3 : 0;
        frame.offsetY = frame.trimmed ? 5 : 0;
        frame.sourceWidth = (frame.rotated ? frame.height : frame.width) + frame.offsetX * 2;
        frame.sourceHeight = (frame.rotated ? frame.width : frame.height) + frame.offsetY * 2;
        data.frames.push_back(std::move(frame));
    }
    data.pivot = AtlasPivot{0.5, 1};
    return data;
}

// Every data file one run writes for the format: one per sheet, or one for all.
void BM_WriteFormat(benchmark::State& state) {
    const AtlasFormat& format = atlasFormats()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(format.name));
    const AtlasData data = manySprites();
    const std::size_t files = format.filePerSheet ? data.sheets.size() : 1;
    std::size_t bytes = 0;
    for (auto _ : state) {
        bytes = 0;
        for (std::size_t sheet = 0; sheet < files; ++sheet) {
            const std::string text = format.text(data, sheet);
            bytes += text.size();
            benchmark::DoNotOptimize(text.data());
        }
    }
    state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_WriteFormat)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlim
