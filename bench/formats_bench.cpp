// The text of every atlas data format for 10,000 sprites, as vorlim-pack writes it, without and
// with per-sprite data; and finding the animations in 10,000 names.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "export/animation_names.h"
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

// The same sprites, every fourth with 9-slice borders and padding, every seventh with a pivot of
// its own, and all of them the frames of a thousand animations of ten frames.
AtlasData manySpritesWithData() {
    AtlasData data = manySprites();
    for (std::size_t i = 0; i < data.frames.size(); ++i) {
        AtlasFrame& frame = data.frames[i];
        if (i % 4 == 0) {
            frame.borders = AtlasInsets{2, 3, 2, 3};
            frame.padding = AtlasInsets{1, 1, 1, 1};
        }
        if (i % 7 == 0) frame.pivot = AtlasPivot{0.25, 0.75};
        if (i % 10 == 0)
            data.animations.push_back({"anim " + std::to_string(i / 10), {}, 12, true});
        data.animations.back().frames.push_back(i);
    }
    return data;
}

void BM_WriteFormatWithPerSpriteData(benchmark::State& state) {
    const AtlasFormat& format = atlasFormats()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(std::string(format.name));
    const AtlasData data = manySpritesWithData();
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
BENCHMARK(BM_WriteFormatWithPerSpriteData)->DenseRange(0, 4)->Unit(benchmark::kMillisecond);

void BM_AnimationsFromNames(benchmark::State& state) {
    std::vector<std::string> names;
    for (int i = 0; i < kSprites; ++i) {
        names.push_back("characters/hero " + std::to_string(i % 97) + "/walk_" +
                        std::to_string(i / 97));
    }
    std::size_t animations = 0;
    for (auto _ : state) {
        animations = animationsFromNames(names).size();
        benchmark::DoNotOptimize(animations);
    }
    state.counters["animations"] = static_cast<double>(animations);
}
BENCHMARK(BM_AnimationsFromNames)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlim
