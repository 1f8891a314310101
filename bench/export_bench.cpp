#include <benchmark/benchmark.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "export/atlas_export.h"
#include "image/codecs/image_codecs.h"
#include "image/image.h"
#include "image/png/png_writer.h"

namespace {

namespace fs = std::filesystem;
using namespace vorlim;

constexpr int kCanvasSide = 4096;
constexpr int kSpriteCount = 1000;
constexpr int kDistinctFiles = 100;

// Sprite art: smooth shading with some noise and a transparent border, so that it neither
// compresses to nothing nor is pure noise.
Image makeSpriteArt(int width, int height, std::mt19937& random) {
    Image image = *Image::create(width, height);
    std::uniform_int_distribution<int> noise(0, 24);
    const int hue = noise(random) * 10;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool border = x < 3 || y < 3 || x >= width - 3 || y >= height - 3;
            image.setPixel(x, y,
                           {static_cast<std::uint8_t>((x * 255 / width + noise(random)) & 0xFF),
                            static_cast<std::uint8_t>((y * 255 / height + hue) & 0xFF),
                            static_cast<std::uint8_t>((hue + noise(random)) & 0xFF),
                            static_cast<std::uint8_t>(border ? 0 : 255 - (x + y) % 64)});
        }
    }
    return image;
}

// A 4096-pixel sheet of 1000 sprites from PNG files on disk; every fifth one is scaled.
struct SheetFixture {
    fs::path dir;
    Document doc;
    ExportPaths paths;

    SheetFixture() {
        std::string pattern = (fs::temp_directory_path() / "vorlim-export-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        paths = exportPathsFor((dir / "sheet").string());

        std::mt19937 random(42);
        std::uniform_int_distribution<int> side(64, 256);
        std::vector<std::string> files;
        std::vector<std::pair<int, int>> sizes;
        for (int i = 0; i < kDistinctFiles; ++i) {
            const int w = side(random), h = side(random);
            files.push_back((dir / ("sprite" + std::to_string(i) + ".png")).string());
            sizes.emplace_back(w, h);
            if (!writePngFile(makeSpriteArt(w, h, random), files.back())) std::abort();
        }

        doc.canvasWidth = doc.canvasHeight = kCanvasSide;
        float x = 0, y = 0, rowHeight = 0;
        for (int i = 0; i < kSpriteCount; ++i) {
            SpriteElement e;
            e.tag = 1;
            const int f = i % kDistinctFiles;
            e.sourcePath = files[static_cast<std::size_t>(f)];
            e.name = "sprite" + std::to_string(i);
            const float scale = i % 5 == 0 ? 0.75f : 1.0f;
            e.width = static_cast<float>(sizes[static_cast<std::size_t>(f)].first) * scale;
            e.height = static_cast<float>(sizes[static_cast<std::size_t>(f)].second) * scale;
            if (x + e.width > kCanvasSide) {
                x = 0;
                y += rowHeight;
                rowHeight = 0;
                if (y >= kCanvasSide) y = static_cast<float>(i % 97) * 31;  // overlap the top rows
            }
            e.x = x;
            e.y = y;
            x += e.width;
            rowHeight = std::max(rowHeight, e.height);
            doc.elements.push_back(e);
        }
    }
    ~SheetFixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }
};

SheetFixture& sheet() {
    static SheetFixture fixture;
    return fixture;
}

double milliseconds(std::chrono::nanoseconds t) {
    return static_cast<double>(t.count()) / 1e6;
}

void BM_ExportSheet(benchmark::State& state) {
    SheetFixture& fixture = sheet();
    ExportStageTimes total;
    for (auto _ : state) {
        ExportStageTimes times;
        ExportObserver observer;
        observer.times = &times;
        if (exportAtlas(fixture.doc, fixture.paths, observer) != ExportResult::Success) {
            state.SkipWithError("export failed");
            return;
        }
        total.decodeAndCompose += times.decodeAndCompose;
        total.pngWrite += times.pngWrite;
        total.xmlWrite += times.xmlWrite;
    }
    const auto perRun = [&](std::chrono::nanoseconds t) {
        return benchmark::Counter(milliseconds(t), benchmark::Counter::kAvgIterations);
    };
    state.counters["decode_compose_ms"] = perRun(total.decodeAndCompose);
    state.counters["png_write_ms"] = perRun(total.pngWrite);
    state.counters["xml_ms"] = perRun(total.xmlWrite);
}
BENCHMARK(BM_ExportSheet)->Unit(benchmark::kMillisecond)->UseRealTime();

// The composed sheet, read back from the export, for comparing the encoder with zlib alone.
const Image& composedSheet() {
    static const Image image = [] {
        SheetFixture& fixture = sheet();
        if (exportAtlas(fixture.doc, fixture.paths) != ExportResult::Success) std::abort();
        return *loadImageFile(fixture.paths.png);
    }();
    return image;
}

void BM_EncodeSheetPng(benchmark::State& state) {
    const Image& image = composedSheet();
    std::size_t encodedSize = 0;
    for (auto _ : state) {
        auto png = encodePng(image);
        encodedSize = png ? png->size() : 0;
        benchmark::DoNotOptimize(png);
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.pixels.size()));
    state.counters["encoded_MiB"] = static_cast<double>(encodedSize) / (1 << 20);
}
BENCHMARK(BM_EncodeSheetPng)->Unit(benchmark::kMillisecond)->UseRealTime();

// zlib's level 9 over exactly what the PNG's deflate stream holds: each row behind a filter
// byte of 0.
void BM_Zlib9SameBytes(benchmark::State& state) {
    const Image& image = composedSheet();
    std::vector<Bytef> raw;
    raw.reserve(image.pixels.size() + static_cast<std::size_t>(image.height));
    for (int y = 0; y < image.height; ++y) {
        raw.push_back(0);
        raw.insert(raw.end(), image.row(y), image.row(y) + image.rowBytes());
    }
    std::vector<Bytef> out(compressBound(static_cast<uLong>(raw.size())));
    uLongf compressedSize = 0;
    for (auto _ : state) {
        compressedSize = static_cast<uLongf>(out.size());
        if (compress2(out.data(), &compressedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
            Z_OK) {
            state.SkipWithError("compress2 failed");
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * image.pixels.size()));
    state.counters["encoded_MiB"] = static_cast<double>(compressedSize) / (1 << 20);
}
BENCHMARK(BM_Zlib9SameBytes)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
