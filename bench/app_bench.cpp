// The application's own work at the sizes users reach: importing a batch of images, the list
// rebuild behind every keystroke in the name field and the Split Grid Sheet dialog's preview,
// redrawn on every keystroke in its fields.
#include <benchmark/benchmark.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "app/application.h"
#include "app/grid_split_fields.h"
#include "document/layout_files.h"
#include "document/layout_text.h"
#include "image/png/png_writer.h"

namespace vorlim {
namespace {

// A toolkit that shows nothing and keeps only what the program reads back.
class NullPlatform final : public GuiPlatform {
  public:
    bool openMainWindow(int, int, const std::string&) override { return true; }
    WindowSize windowSize() const override { return {1280, 768}; }
    void setMenuBar(const std::vector<MenuSpec>&) override {}
    void setMenuChecked(int, bool) override {}
    void setMenuEnabled(int, bool) override {}
    void addShortcut(const std::string&, int) override {}
    void createControl(const ControlSpec&) override {}
    void setGeometry(int, const PixelRect&) override {}
    void setEnabled(int, bool) override {}
    void setVisible(int, bool) override {}
    void setText(int id, const std::string& text) override { texts_[id] = text; }
    std::string text(int id) const override {
        auto it = texts_.find(id);
        return it == texts_.end() ? std::string{} : it->second;
    }
    void setChecked(int, bool) override {}
    bool isChecked(int) const override { return false; }
    void clearRows(int) override {
        rows_.clear();
        highlighted_ = -1;
    }
    void appendRow(int, const std::string&, const Image* icon, int itemData) override {
        rows_.push_back(itemData);
        if (icon) benchmark::DoNotOptimize(icon->pixels.data());
    }
    int rowCount(int) const override { return static_cast<int>(rows_.size()); }
    int highlightedRow(int) const override { return highlighted_; }
    void setHighlightedRow(int, int row) override { highlighted_ = row; }
    int rowItemData(int, int row) const override {
        return row >= 0 && row < static_cast<int>(rows_.size()) ? rows_[row] : -1;
    }
    int smallIconSize() const override { return 16; }
    void setScrollInnerSize(int, int, int) override {}
    void resizeCanvas(int, int, int) override {}
    void presentCanvas(int, const Image&, const PixelRect&) override {}
    void setCanvasZoom(int, Zoom) override {}
    ScrollView scrollView(int) const override { return {}; }
    void setScrollPosition(int, int, int) override {}
    std::vector<std::string> chooseFilesToOpen(const std::string&, const std::vector<FileFilter>&,
                                               const std::string&) override {
        return {};
    }
    std::string chooseFileToOpen(const std::string&, const std::string&,
                                 const std::vector<FileFilter>&, const std::string&) override {
        return {};
    }
    std::string chooseFolder(const std::string&, const std::string&) override { return {}; }
    std::string chooseFileToSave(const std::string&, const std::string&,
                                 const std::vector<FileFilter>&, const std::string&) override {
        return {};
    }
    bool showMessage(const std::string&, const std::string&, MessageButtons, MessageIcon) override {
        return true;
    }
    SaveChoice askToSaveChanges(const std::string&, const std::string&) override {
        return SaveChoice::Discard;
    }
    std::optional<GridSplitFields> askGridSplit(
        const std::string&, const GridSplitFields&,
        const std::function<GridSplitPreview(const GridSplitFields&)>&) override {
        return std::nullopt;
    }
    void setStatusText(StatusField, const std::string&) override {}
    Settings& settings() override { return settings_; }
    void setStatusBarVisible(bool) override {}
    void setFocus(int) override {}
    void setSubmenu(int, const std::vector<MenuItemSpec>&) override {}
    std::vector<int> selectedRows(int) const override {
        return highlighted_ < 0 ? std::vector<int>{} : std::vector<int>{highlighted_};
    }
    void setSelectedRows(int, const std::vector<int>& rows) override {
        highlighted_ = rows.empty() ? -1 : rows.front();
    }
    void setCanvasBand(int, const PixelRect&) override {}
    void playAnimation(int, const std::vector<std::shared_ptr<const Image>>&, double,
                       bool) override {}
    void setAnimationPaused(int, bool) override {}
    void stepAnimation(int, int) override {}
    void postBackgroundEvent() override {}
    void showPictures(const std::string&, const std::string&,
                      const std::vector<SheetPicture>&) override {}
    void showSheets(int, const std::vector<SheetPicture>&, const std::string&) override {}
    void setSheetSelection(int, const std::vector<int>&) override {}
    void runWithProgress(const std::string&, const Work& work) override {
        WorkProgress progress;
        work(progress);
    }
    void run(const EventHandler&, const DropHandler&) override {}

    void userTypes(int id, const std::string& text) { texts_[id] = text; }

  private:
    MemorySettings settings_;
    std::map<int, std::string> texts_;
    std::vector<int> rows_;
    int highlighted_ = -1;
};

// 200 photo-like 256 x 256 PNG files, written once per run.
class PngBatch {
  public:
    static const PngBatch& get() {
        static const PngBatch batch;
        return batch;
    }
    ~PngBatch() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::vector<std::string>& paths() const { return paths_; }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }

  private:
    PngBatch() {
        std::mt19937 random(42);
        dir_ = std::filesystem::temp_directory_path() /
               ("vorlim-app-bench-" + std::to_string(random()));
        std::filesystem::create_directories(dir_);
        for (int i = 0; i < 200; ++i) {
            Image image = *Image::create(256, 256);
            for (int y = 0; y < 256; ++y) {
                for (int x = 0; x < 256; ++x) {
                    const auto noise = static_cast<std::uint8_t>(random() & 15);
                    image.setPixel(
                        x, y,
                        {static_cast<std::uint8_t>(x + noise), static_cast<std::uint8_t>(y + i),
                         noise, static_cast<std::uint8_t>(255 - (x ^ y) / 4)});
                }
            }
            const std::string path = (dir_ / ("sprite" + std::to_string(i) + ".png")).string();
            writePngFile(image, path);
            paths_.push_back(path);
        }
    }
    std::filesystem::path dir_;
    std::vector<std::string> paths_;
};

// Add... with 200 files: decode, preview, arrange, list rebuild, snapshot, redraw.
void BM_Import200Png(benchmark::State& state) {
    const std::vector<std::string>& paths = PngBatch::get().paths();
    for (auto _ : state) {
        state.PauseTiming();
        NullPlatform gui;
        auto app = std::make_unique<Application>(gui);
        app->start();
        state.ResumeTiming();
        app->handleDrop(paths);
        state.PauseTiming();
        if (app->editor().doc.elements.size() != paths.size()) state.SkipWithError("not added");
        app.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
BENCHMARK(BM_Import200Png)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor: the same files decoded once to RGBA with libpng alone.
void BM_DecodeWithLibpngAlone(benchmark::State& state) {
    const std::vector<std::string>& paths = PngBatch::get().paths();
    std::vector<png_byte> buffer;
    for (auto _ : state) {
        for (const std::string& path : paths) {
            png_image image{};
            image.version = PNG_IMAGE_VERSION;
            if (!png_image_begin_read_from_file(&image, path.c_str())) {
                state.SkipWithError("libpng refused a file");
                return;
            }
            image.format = PNG_FORMAT_RGBA;
            buffer.resize(PNG_IMAGE_SIZE(image));
            png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr);
            benchmark::DoNotOptimize(buffer.data());
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(paths.size()));
}
BENCHMARK(BM_DecodeWithLibpngAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

// Open of a layout of 1000 sprites that use the 200 files: decode, previews, list, canvas.
void BM_Open1000SpritesOf200Files(benchmark::State& state) {
    const PngBatch& batch = PngBatch::get();
    ElementList elements;
    for (int i = 0; i < 1000; ++i) {
        SpriteElement e;
        e.tag = 1;
        e.sourcePath = batch.paths()[static_cast<std::size_t>(i % 200)];
        e.name = "sprite" + std::to_string(i);
        e.x = static_cast<float>(i % 16 * 64);
        e.y = static_cast<float>(i / 16 * 16);
        e.width = e.height = 64;
        elements.push_back(e);
    }
    const std::string layout = batch.file("level.layout").string();
    std::ofstream(layout, std::ios::binary) << serializeLayout(elements);
    for (auto _ : state) {
        state.PauseTiming();
        NullPlatform gui;
        auto app = std::make_unique<Application>(gui);
        app->start();
        state.ResumeTiming();
        if (readLayoutFile(app->editor(), layout) != LayoutReadResult::Loaded) {
            state.SkipWithError("not opened");
        }
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Open1000SpritesOf200Files)->Unit(benchmark::kMillisecond)->UseRealTime();

// 1000 sprites with distinct thumbnails, the last one selected and its row highlighted.
std::unique_ptr<Application> appWithSprites(NullPlatform& gui, int count) {
    auto app = std::make_unique<Application>(gui);
    app->start();
    Document& doc = app->editor().doc;
    for (int i = 0; i < count; ++i) {
        auto thumbnail = std::make_shared<Image>(*Image::create(128, 96));
        thumbnail->setPixel(i % 128, 0, {255, 0, 0, 255});
        const std::string path = "sprite" + std::to_string(i) + ".png";
        doc.imageCache[path] = {thumbnail, 256, 192};
        SpriteElement e;
        e.tag = 1;
        e.x = static_cast<float>((i % 16) * 64);
        e.y = static_cast<float>((i / 16) * 48);
        e.width = 64;
        e.height = 48;
        e.sourcePath = path;
        e.name = "sprite " + std::to_string(i);
        e.selected = i == count - 1;
        doc.elements.push_back(e);
    }
    doc.selectedIndex = count - 1;
    app->editor().views().rebuildSpriteList();
    app->editor().views().showProperties(count - 1);
    app->editor().views().redrawCanvas();
    return app;
}

// One keystroke in the name field with 1000 sprites: the whole list rebuilt with its icons.
void BM_NameKeystroke1000Sprites(benchmark::State& state) {
    NullPlatform gui;
    auto app = appWithSprites(gui, 1000);
    Event changed;
    changed.kind = EventKind::Control;
    changed.source = nameField;
    changed.type = ControlEventType::Changed;
    int keystroke = 0;
    for (auto _ : state) {
        gui.userTypes(nameField, "hero" + std::to_string(keystroke++ & 7));
        app->handleEvent(changed);
    }
}
BENCHMARK(BM_NameKeystroke1000Sprites)->Unit(benchmark::kMillisecond);

// What every event costs beyond its handler while a 1000-sprite layout is open: the check for
// unsaved changes behind the document's mark in the status bar, and the rest of the bar.
void BM_EventTitleCheck1000Sprites(benchmark::State& state) {
    ElementList elements;
    for (int i = 0; i < 1000; ++i) {
        SpriteElement e;
        e.tag = 1;
        e.x = static_cast<float>((i % 32) * 128);
        e.y = static_cast<float>((i / 32) * 128);
        e.width = e.height = 100;
        e.sourcePath = "/missing/art/level1/sprite" + std::to_string(i) + ".png";
        e.name = "sprite" + std::to_string(i);
        elements.push_back(e);
    }
    const std::filesystem::path layout =
        std::filesystem::temp_directory_path() / "vorlim-title-bench.layout";
    std::ofstream(layout, std::ios::binary) << serializeLayout(elements);
    NullPlatform gui;
    Application app(gui);
    app.start();
    app.openFiles({layout.string()});
    std::filesystem::remove(layout);
    Event idle;
    idle.kind = EventKind::Other;
    for (auto _ : state) benchmark::DoNotOptimize(app.handleEvent(idle));
}
BENCHMARK(BM_EventTitleCheck1000Sprites)->Unit(benchmark::kMicrosecond);

// The first rebuild after an import or an Open, when no icon is scaled yet.
void BM_ListRebuildColdIcons1000Sprites(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        NullPlatform gui;
        auto app = std::make_unique<Application>(gui);
        app->start();
        Document& doc = app->editor().doc;
        for (int i = 0; i < 1000; ++i) {
            const std::string path = "sprite" + std::to_string(i) + ".png";
            doc.imageCache[path] = {std::make_shared<Image>(*Image::create(128, 96)), 256, 192};
            SpriteElement e;
            e.sourcePath = path;
            e.name = path;
            doc.elements.push_back(e);
        }
        state.ResumeTiming();
        app->editor().views().rebuildSpriteList();
        state.PauseTiming();
        app.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_ListRebuildColdIcons1000Sprites)->Unit(benchmark::kMillisecond)->UseRealTime();

// A 4096 x 4096 sheet of 64 x 64 cells, every other one empty, with empty cells skipped: the
// preview looks at every pixel of the sheet to find them.
void BM_GridSplitPreview4096Sheet(benchmark::State& state) {
    Image sheet = *Image::create(4096, 4096);
    for (int y = 0; y < sheet.height; ++y) {
        for (int x = 0; x < sheet.width; ++x) {
            if ((x / 64 + y / 64) % 2 == 0) sheet.setPixel(x, y, {200, 40, 40, 255});
        }
    }
    GridSplitFields fields;
    fields.across = "64";
    fields.down = "64";
    fields.skipEmpty = state.range(0) != 0;
    for (auto _ : state) benchmark::DoNotOptimize(gridSplitPreview(sheet, fields));
}
BENCHMARK(BM_GridSplitPreview4096Sheet)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlim
