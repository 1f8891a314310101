#include <benchmark/benchmark.h>
#include <tbb/info.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "base/worker_threads.h"
#include "bench_sets.h"
#include "cli/cli.h"
#include "document/image_batch.h"
#include "export/atlas_export.h"
#include "export/sprite_compose.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

class TempFolder {
  public:
    explicit TempFolder(const std::string& prefix) {
        std::string pattern = (fs::temp_directory_path() / (prefix + "-XXXXXX")).string();
        if (!mkdtemp(pattern.data())) std::abort();
        path_ = pattern;
    }
    ~TempFolder() {
        std::error_code ignored;
        fs::remove_all(path_, ignored);
    }
    const fs::path& path() const { return path_; }

  private:
    fs::path path_;
};

struct PackSet {
    TempFolder folder{"vorlim-pack-bench"};
    std::vector<std::string> paths;
    PackSet() {
        for (const bench::SpriteFile& file : bench::writeNoisySprites(folder.path(), 1000, 5)) {
            paths.push_back(file.path);
        }
    }
    static PackSet& get() {
        static PackSet set;
        return set;
    }
};

struct SheetSet {
    TempFolder folder{"vorlim-sheet-bench"};
    Document doc = bench::sheetOf1000From100(folder.path());
    static SheetSet& get() {
        static SheetSet set;
        return set;
    }
};

double milliseconds(std::chrono::nanoseconds t) {
    return static_cast<double>(t.count()) / 1e6;
}

void threadArguments(benchmark::internal::Benchmark* b) {
    b->Arg(1);
    if (const int all = tbb::info::default_concurrency(); all > 1) b->Arg(all);
    b->ArgName("threads")->Unit(benchmark::kMillisecond)->UseRealTime();
}

// The speed-up over one thread, the goal being 12 on 15 cores: each benchmark's run on one
// thread (registered first) leaves its wall time per run for its run on every thread.
class SpeedUp {
  public:
    SpeedUp(benchmark::State& state, std::string name) : state_(state), name_(std::move(name)) {}
    ~SpeedUp() {
        if (state_.iterations() == 0) return;
        const double perRun = std::chrono::duration<double>(total_).count() /
                              static_cast<double>(state_.iterations());
        double& oneThread = oneThreadSeconds()[name_];
        if (state_.range(0) == 1) {
            oneThread = perRun;
        } else if (oneThread > 0) {
            state_.counters["speed_up"] = oneThread / perRun;
        }
    }
    SpeedUp(const SpeedUp&) = delete;
    SpeedUp& operator=(const SpeedUp&) = delete;

    // Runs one timed step.
    template <typename Step>
    void time(const Step& step) {
        const auto start = std::chrono::steady_clock::now();
        step();
        total_ += std::chrono::steady_clock::now() - start;
    }

  private:
    static std::map<std::string, double>& oneThreadSeconds() {
        static std::map<std::string, double> seconds;
        return seconds;
    }
    benchmark::State& state_;
    std::string name_;
    std::chrono::steady_clock::duration total_{};
};

void reportStages(benchmark::State& state, const ExportStageTimes& total) {
    const auto perRun = [&](std::chrono::nanoseconds t) {
        return benchmark::Counter(milliseconds(t), benchmark::Counter::kAvgIterations);
    };
    state.counters["decode_compose_ms"] = perRun(total.decodeAndCompose);
    state.counters["png_write_ms"] = perRun(total.pngWrite);
}

// `vorlim-pack pack --canvas 4096 -j N` of 1000 distinct files, in the process.
void BM_Pack1000Files(benchmark::State& state) {
    PackSet& set = PackSet::get();
    std::vector<std::string> args{"pack",
                                  "--canvas",
                                  "4096",
                                  "-j",
                                  std::to_string(state.range(0)),
                                  "-o",
                                  (set.folder.path() / "sheet").string()};
    args.insert(args.end(), set.paths.begin(), set.paths.end());
    SpeedUp speedUp(state, "pack");
    for (auto _ : state) {
        std::ostringstream out, err;
        int exit = cli::kExitSuccess;
        speedUp.time([&] { exit = cli::runCli(args, out, err, false); });
        if (exit != cli::kExitSuccess) {
            state.SkipWithError("pack failed");
            return;
        }
    }
    setWorkerThreads(0);
}
BENCHMARK(BM_Pack1000Files)->Apply(threadArguments);

// Its decoding stage alone: every file once, on every thread.
void BM_Decode1000Files(benchmark::State& state) {
    setWorkerThreads(static_cast<int>(state.range(0)));
    PackSet& set = PackSet::get();
    for (auto _ : state) {
        WorkProgress progress;
        PictureBudget budget(defaultPictureBudget());
        benchmark::DoNotOptimize(decodeEachImageFile(
            set.paths, budget, progress,
            [](std::size_t, Image&& image) { benchmark::DoNotOptimize(image.pixels.data()); }));
    }
}
BENCHMARK(BM_Decode1000Files)->Apply(threadArguments);

// The export of a 4096 sheet of 1000 sprites from 100 files, a quarter of them scaled by 1.5.
void BM_Export1000SpritesOf100Files(benchmark::State& state) {
    setWorkerThreads(static_cast<int>(state.range(0)));
    SheetSet& set = SheetSet::get();
    const ExportPaths out = exportPathsFor((set.folder.path() / "sheet").string());
    ExportStageTimes total;
    SpeedUp speedUp(state, "export");
    for (auto _ : state) {
        ExportObserver observer;
        observer.times = &total;
        ExportResult result = ExportResult::Success;
        speedUp.time([&] { result = exportAtlas(set.doc, out, observer); });
        if (result != ExportResult::Success) {
            state.SkipWithError("export failed");
            return;
        }
    }
    reportStages(state, total);
}
BENCHMARK(BM_Export1000SpritesOf100Files)->Apply(threadArguments);

// Its decoding, scaling and blending alone, without the PNG writer.
void BM_Compose1000SpritesOf100Files(benchmark::State& state) {
    setWorkerThreads(static_cast<int>(state.range(0)));
    SheetSet& set = SheetSet::get();
    for (auto _ : state) {
        Image canvas = *Image::create(bench::kSheetSide, bench::kSheetSide);
        composeSprites(canvas, set.doc.elements, {});
        benchmark::DoNotOptimize(canvas.pixels.data());
    }
}
BENCHMARK(BM_Compose1000SpritesOf100Files)->Apply(threadArguments);

}  // namespace
}  // namespace vorlim
