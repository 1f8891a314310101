// A project build with nothing to do (the record matches every input), how soon a watch
// starts building after the last change of a burst, and what an idle watch costs.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <sys/resource.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <variant>

#include "bench_images.h"
#include "document/image_import.h"
#include "image/png/png_writer.h"
#include "project/project_build.h"
#include "project/project_file.h"
#include "project/project_watch.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kSprites = 1000;

// 1000 small PNG files and a project packing them, built once.
struct ProjectFixture {
    fs::path dir;
    std::string projectPath;

    ProjectFixture() {
        std::string pattern = (fs::temp_directory_path() / "vorlim-build-bench-XXXXXX").string();
        if (!mkdtemp(pattern.data())) std::abort();
        dir = pattern;
        Project project;
        project.atlas.algorithm = AtlasAlgorithm::MaxRects;
        project.atlas.pack.autoSize = true;
        project.atlas.pack.maxSide = 8192;
        std::mt19937 random(7);
        std::uniform_int_distribution<int> side(8, 48);
        for (int i = 0; i < kSprites; ++i) {
            const int w = side(random), h = side(random);
            const std::string path = (dir / ("art/s" + std::to_string(i) + ".png")).string();
            fs::create_directories(dir / "art");
            if (!writePngFile(bench::noisyImage(w, h, static_cast<unsigned>(i)), path)) {
                std::abort();
            }
            project.sprites.push_back({path, "s" + std::to_string(i), 0, 0, static_cast<float>(w),
                                       static_cast<float>(h), false});
        }
        project.atlas.output = "build/atlas";
        projectPath = (dir / "level.vorlim").string();
        std::ofstream(projectPath) << *projectFileText(project, dir.string());
        if (build().atlas.failure) std::abort();
    }
    ~ProjectFixture() { fs::remove_all(dir); }

    // What `vorlim-pack build` does: read the project, then build or skip.
    BuildOutcome build() const {
        auto read = readProjectFile(projectPath);
        if (!std::holds_alternative<Project>(read)) std::abort();
        BuildRequest request;
        request.project = std::get<Project>(std::move(read));
        request.folder = projectFolder(projectPath);
        return buildProject(request, buildOutput(request, "level"));
    }
};

void BM_NoOpBuildOf1000Sprites(benchmark::State& state) {
    static const ProjectFixture fixture;
    for (auto _ : state) {
        const BuildOutcome outcome = fixture.build();
        if (!outcome.upToDate) state.SkipWithError("the build was not up to date");
        benchmark::DoNotOptimize(outcome.upToDate);
    }
}
BENCHMARK(BM_NoOpBuildOf1000Sprites)->Unit(benchmark::kMillisecond);

// From the last of three writes to one image to the start of the build, watching 1001 files.
void BM_WatchRebuildStart(benchmark::State& state) {
    static const ProjectFixture fixture;
    std::vector<std::string> files{fixture.projectPath};
    for (int i = 0; i < kSprites; ++i) {
        files.push_back((fixture.dir / ("art/s" + std::to_string(i) + ".png")).string());
    }
    std::mutex mutex;
    std::condition_variable started;
    std::size_t builds = 0;
    Clock::time_point buildStart;
    std::atomic<bool> stop{false};
    WatchLoop loop;
    loop.files = [&] { return files; };
    loop.build = [&] {
        const std::lock_guard lock(mutex);
        buildStart = Clock::now();
        ++builds;
        started.notify_all();
    };
    loop.stop = [&] { return stop.load(); };
    std::thread watch([&] { watchAndBuild(loop); });

    const Image art = bench::noisyImage(16, 16, 99);
    std::size_t seen = 1;
    for (auto _ : state) {
        {
            std::unique_lock lock(mutex);
            started.wait(lock, [&] { return builds >= seen; });
        }
        Clock::time_point lastChange;
        for (int write = 0; write < 3; ++write) {
            if (!writePngFile(art, files[1 + static_cast<std::size_t>(write)])) std::abort();
            lastChange = Clock::now();
        }
        std::unique_lock lock(mutex);
        started.wait(lock, [&] { return builds > seen; });
        seen = builds;
        state.SetIterationTime(std::chrono::duration<double>(buildStart - lastChange).count());
    }
    stop = true;
    watch.join();
}
BENCHMARK(BM_WatchRebuildStart)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(20);

double processCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    const auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The share of a core a watch of 10,000 unchanging files takes, over a second per iteration:
// by the system's notices (1) or by looking at every file (0).
void BM_IdleWatchOf10000Files(benchmark::State& state) {
    constexpr int kFiles = 10000;
    char pattern[] = "/tmp/vorlim-watch-bench-XXXXXX";
    if (!mkdtemp(pattern)) std::abort();
    const fs::path dir = pattern;
    std::vector<std::string> files;
    for (int i = 0; i < kFiles; ++i) {
        const fs::path folder = dir / ("art" + std::to_string(i / 1000));
        fs::create_directories(folder);
        files.push_back((folder / ("s" + std::to_string(i) + ".png")).string());
        std::ofstream(files.back()) << i;
    }
    std::atomic<bool> stop{false};
    WatchLoop loop;
    loop.files = [&] { return files; };
    loop.build = [] {};
    loop.stop = [&] { return stop.load(); };
    if (state.range(0) == 0) loop.changes = [] { return polledFileChanges(); };
    std::thread watch([&] { watchAndBuild(loop); });
    std::this_thread::sleep_for(std::chrono::milliseconds(500));  // past the first look
    double share = 0;
    for (auto _ : state) {
        const double cpu = processCpuSeconds();
        const Clock::time_point start = Clock::now();
        std::this_thread::sleep_for(std::chrono::seconds(1));
        const double wall = std::chrono::duration<double>(Clock::now() - start).count();
        share = (processCpuSeconds() - cpu) / wall;
        state.SetIterationTime(wall);
    }
    state.counters["core_share_percent"] = share * 100;
    stop = true;
    watch.join();
    fs::remove_all(dir);
}
BENCHMARK(BM_IdleWatchOf10000Files)->Arg(1)->Arg(0)->UseManualTime()->Iterations(3);

}  // namespace
}  // namespace vorlim
