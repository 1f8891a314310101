// The packed sheet view: how long after one setting change the new sheets of 1000 sprites are
// ready to show (goal: under 200 ms), through the view's own queue with its quiet time, and
// the pack itself without it.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <condition_variable>
#include <filesystem>
#include <mutex>
#include <random>
#include <string>

#include "app/decoded_images.h"
#include "app/repack_queue.h"
#include "app/sheet_view.h"
#include "bench_sets.h"
#include "project/project_build.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

constexpr int kSprites = 1000;

// 1000 trimmable sprites of 8 to 64 pixels a side, trimmed and packed by MaxRects on sheets of
// at most 512 pixels, several of them.
struct SheetFixture {
    fs::path dir;
    BuildRequest request;
    DecodedImages images{std::uint64_t{256} << 20};

    SheetFixture() {
        std::string pattern = (fs::temp_directory_path() / "vorlim-sheet-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        const std::vector<bench::SpriteFile> files =
            bench::writeNoisySprites(dir, kSprites, 5, 8, 64, true);
        Project& project = request.project;
        for (const bench::SpriteFile& file : files) {
            project.sprites.push_back({file.path, fs::path(file.path).stem().string(), 0, 0,
                                       static_cast<float>(file.width),
                                       static_cast<float>(file.height), false});
        }
        project.atlas.algorithm = AtlasAlgorithm::MaxRects;
        project.atlas.pack.trim = true;
        project.atlas.pack.autoSize = true;
        project.atlas.pack.maxSide = 512;
        project.atlas.pack.multipack = true;
        request.folder = dir.string();
    }
    ~SheetFixture() {
        std::error_code ignored;
        fs::remove_all(dir, ignored);
    }

    RepackQueue::Job job() {
        return [this, copy = request](const RepackQueue::Stopped& stopped) {
            return previewProject(
                copy, (dir / "atlas").string(),
                [this](const std::string& path) { return images.read(path); }, stopped);
        };
    }
    // One setting change: the padding between 1 and 2.
    void change() { request.project.atlas.pack.padding = 3 - request.project.atlas.pack.padding; }
};

SheetFixture& fixture() {
    static SheetFixture shared;
    return shared;
}

void BM_SheetViewNewPictureAfterOneChange1000Sprites(benchmark::State& state) {
    SheetFixture& f = fixture();
    std::mutex mutex;
    std::condition_variable ready;
    bool done = false;
    RepackQueue queue(kSheetViewQuiet, [&] {
        const std::lock_guard lock(mutex);
        done = true;
        ready.notify_one();
    });
    const auto packed = [&] {
        std::unique_lock lock(mutex);
        ready.wait(lock, [&] { return done; });
        done = false;
        auto result = queue.take();
        if (!result || !*result) std::abort();
        return (*result)->sheets.size();
    };
    queue.submit(f.job());  // decodes every file once, as turning the view on does
    std::size_t sheets = packed();
    for (auto _ : state) {
        f.change();
        queue.submit(f.job());
        sheets = packed();
    }
    state.counters["sheets"] = static_cast<double>(sheets);
}
BENCHMARK(BM_SheetViewNewPictureAfterOneChange1000Sprites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_SheetViewPackWithoutQuietTime1000Sprites(benchmark::State& state) {
    SheetFixture& f = fixture();
    if (!f.job()([] { return false; })) std::abort();
    for (auto _ : state) {
        f.change();
        auto result = f.job()([] { return false; });
        benchmark::DoNotOptimize(result);
    }
}
BENCHMARK(BM_SheetViewPackWithoutQuietTime1000Sprites)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vorlim
