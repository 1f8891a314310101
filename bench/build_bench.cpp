// A project build with nothing to do (the record matches every input), and how soon a watch
// starts building after the last change of a burst.
#include <benchmark/benchmark.h>
#include <stdlib.h>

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
        if (!read) std::abort();
        BuildRequest request;
        request.project = std::move(*read);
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

}  // namespace
}  // namespace vorlim
