#include <benchmark/benchmark.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "document/document.h"
#include "document/image_import.h"
#include "document/undo.h"
#include "image/png/png_writer.h"

namespace vorlim {
namespace {

// A folder of generated PNG files, removed at exit.
class ImageFolder {
  public:
    ImageFolder() {
        std::random_device seed;
        path_ = std::filesystem::temp_directory_path() /
                ("vorlim-document-bench-" + std::to_string(seed()));
        std::filesystem::create_directories(path_);
    }
    ~ImageFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    ImageFolder(const ImageFolder&) = delete;
    ImageFolder& operator=(const ImageFolder&) = delete;

    // A noisy gradient, so that the file compresses and decodes like real art rather than a
    // flat colour.
    std::string addPng(const std::string& name, int side, unsigned variant) {
        Image image = *Image::create(side, side);
        std::minstd_rand noise(variant + 1);
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const auto n = static_cast<std::uint8_t>(noise() & 0x0F);
                image.setPixel(x, y,
                               {static_cast<std::uint8_t>(x + n), static_cast<std::uint8_t>(y + n),
                                static_cast<std::uint8_t>(variant * 37 + n),
                                static_cast<std::uint8_t>(255 - (x ^ y) / 4)});
            }
        }
        const std::string path = (path_ / name).string();
        if (!writePngFile(image, path)) return {};
        return path;
    }

  private:
    std::filesystem::path path_;
};

// 500 sprites from 200 distinct 512x512 files, one edit recorded on top of the added layout.
struct UndoFixture {
    ImageFolder folder;
    Editor editor;

    UndoFixture() {
        std::vector<std::string> files;
        for (unsigned i = 0; i < 200; ++i) {
            files.push_back(folder.addPng("sprite" + std::to_string(i) + ".png", 512, i));
        }
        std::vector<std::string> paths;
        for (std::size_t i = 0; i < 500; ++i) paths.push_back(files[i % files.size()]);
        addImageFiles(editor, paths);
        pushUndoSnapshot(editor);
        editor.doc.elements[0].x += 32;
        pushUndoSnapshot(editor);
    }
};

UndoFixture& undoFixture() {
    static UndoFixture fixture;
    return fixture;
}

void BM_UndoReusingPreviews(benchmark::State& state) {
    Editor& editor = undoFixture().editor;
    for (auto _ : state) {
        undo(editor);
        state.PauseTiming();
        redo(editor);
        state.ResumeTiming();
    }
    state.counters["sprites"] = static_cast<double>(editor.doc.elements.size());
    state.counters["files"] = static_cast<double>(editor.doc.imageCache.size());
}
BENCHMARK(BM_UndoReusingPreviews)->Unit(benchmark::kMillisecond);

// What every Undo cost before previews were kept: each distinct file decoded again.
void BM_UndoDecodingEverything(benchmark::State& state) {
    Editor& editor = undoFixture().editor;
    for (auto _ : state) {
        state.PauseTiming();
        clearImageCache(editor.doc);
        state.ResumeTiming();
        undo(editor);
        state.PauseTiming();
        redo(editor);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_UndoDecodingEverything)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DecodeAndPreview2048(benchmark::State& state) {
    ImageFolder folder;
    const std::string path = folder.addPng("large.png", 2048, 7);
    Document doc;
    for (auto _ : state) {
        clearImageCache(doc);
        benchmark::DoNotOptimize(ensureCachedImage(doc, path));
    }
}
BENCHMARK(BM_DecodeAndPreview2048)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlim
