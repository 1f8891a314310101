// What safe saving costs beside the bytes themselves: a small file replaced alone, and the
// three files of a pack replaced as one set (locks, temporary files, renames, fsyncs).
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "io/output_set.h"

namespace vorlim {
namespace {

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vorlim-bench-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }

  private:
    std::filesystem::path path_;
};

const std::string kSmall(4096, 'x');

void BM_ReplaceOneSmallFile(benchmark::State& state) {
    ScratchFolder folder;
    const std::string path = folder.file("level.layout");
    for (auto _ : state) {
        if (!writeFileAtomically(path, kSmall)) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ReplaceOneSmallFile)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_ReplaceASetOfThree(benchmark::State& state) {
    ScratchFolder folder;
    for (auto _ : state) {
        OutputSet set;
        for (const char* name : {"sheet.png", "sheet.xml", "sheet.layout"}) {
            set.add(folder.file(name), kSmall);
        }
        if (!set.write()) state.SkipWithError("write failed");
    }
}
BENCHMARK(BM_ReplaceASetOfThree)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
}  // namespace vorlim
