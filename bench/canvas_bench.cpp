#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "bench_images.h"
#include "canvas/canvas_mouse.h"
#include "canvas/canvas_render.h"
#include "canvas/sharp_pictures.h"
#include "canvas/zoomed_pixels.h"

namespace vorlim {
namespace {

constexpr int kDistinctImages = 16;

using bench::patternThumbnail;

// Sprites of 32..256 px drawn from 128 px thumbnails, spread over the canvas; the last selected.
void fillEditor(Editor& editor, int side, int count) {
    Document& doc = editor.doc;
    doc.canvasWidth = doc.canvasHeight = side;
    for (int i = 0; i < kDistinctImages; ++i) {
        doc.imageCache["img" + std::to_string(i) + ".png"] =
            CachedImage{patternThumbnail(i), 512, 512};
    }
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> size(32, 256);
    std::uniform_real_distribution<float> place(0, static_cast<float>(side - 256));
    for (int i = 0; i < count; ++i) {
        SpriteElement e;
        e.tag = 1;
        e.x = place(rng);
        e.y = place(rng);
        e.width = static_cast<float>(size(rng));
        e.height = static_cast<float>(size(rng));
        e.sourcePath = "img" + std::to_string(i % kDistinctImages) + ".png";
        doc.elements.push_back(e);
    }
    if (count > 0) {
        doc.selectedIndex = count - 1;
        doc.elements.back().selected = 1;
    }
}

void sizesAndCounts(benchmark::internal::Benchmark* b) {
    for (int side : {1024, 4096}) {
        for (int count : {0, 100, 1000}) b->Args({side, count});
    }
}

// The plain full paint: every thumbnail scaled afresh.
void BM_FullPaint(benchmark::State& state) {
    Editor editor;
    fillEditor(editor, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Image picture = *Image::create(editor.doc.canvasWidth, editor.doc.canvasHeight);
    for (auto _ : state) {
        paintCanvas(editor.doc, picture, boundsOf(picture));
        benchmark::DoNotOptimize(picture.pixels.data());
    }
}
BENCHMARK(BM_FullPaint)->Apply(sizesAndCounts)->Unit(benchmark::kMillisecond);

// A whole repaint by the renderer (the grid toggled each time), scaled thumbnails cached.
void BM_RendererFullRepaint(benchmark::State& state) {
    Editor editor;
    fillEditor(editor, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    CanvasRenderer renderer;
    renderer.render(editor.doc);
    for (auto _ : state) {
        editor.doc.gridEnabled = editor.doc.gridEnabled == 1 ? 0 : 1;
        benchmark::DoNotOptimize(renderer.render(editor.doc));
    }
}
BENCHMARK(BM_RendererFullRepaint)->Apply(sizesAndCounts)->Unit(benchmark::kMillisecond);

// Presses at (x, y), then times pointer moves of up to 64 pixels right and 32 down, each followed
// by the render and `afterStep`.
void timeDragSteps(benchmark::State& state, Editor& editor, CanvasRenderer& renderer, int x, int y,
                   const std::function<void()>& afterStep = {}) {
    onCanvasLeftButtonDown(editor, x, y);
    renderer.render(editor.doc);
    int step = 0;
    for (auto _ : state) {
        const int offset = ++step % 64;
        onCanvasPointerMove(editor, x + offset, y + offset / 2);
        benchmark::DoNotOptimize(renderer.render(editor.doc));
        if (afterStep) afterStep();
    }
}

// The canvas area of the window at its start size (1280 x 768) at 100 %: what a drag's steps
// repaint.
constexpr int kViewWidth = 1045;
constexpr int kViewHeight = 738;

// One pointer move of a move drag on the last sprite, then the render; with `selectAll`, all
// 1000 sprites are selected and move together. With `inView`, the renderer paints only the view
// of the window at its start size, scrolled to the sprite, as the editor does during a drag;
// without, the whole canvas is in view (Fit Canvas).
void moveDragStep(benchmark::State& state, bool selectAll, bool inView) {
    Editor editor;
    fillEditor(editor, 4096, 1000);
    if (selectAll) {
        for (SpriteElement& e : editor.doc.elements) e.selected = 1;
    }
    CanvasRenderer renderer;
    renderer.render(editor.doc);
    const SpriteElement& target = editor.doc.elements.back();
    const int x = static_cast<int>(target.x) + 10;
    const int y = static_cast<int>(target.y) + 10;
    if (inView) {
        renderer.setVisibleArea(PixelRect{std::max(0, x - kViewWidth / 2),
                                          std::max(0, y - kViewHeight / 2), kViewWidth,
                                          kViewHeight});
    }
    timeDragSteps(state, editor, renderer, x, y);
}

void BM_MoveDragStep(benchmark::State& state) {
    moveDragStep(state, false, false);
}
BENCHMARK(BM_MoveDragStep)->Unit(benchmark::kMillisecond);

// Arg 1: the view of the window at its start size; 0: the whole canvas in view.
void BM_GroupMoveDragStep(benchmark::State& state) {
    moveDragStep(state, true, state.range(0) == 1);
}
BENCHMARK(BM_GroupMoveDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// BM_MoveDragStep with Full-Resolution Sprites on: every sprite drawn from its 512-pixel source
// resampled to its drawn size (all made before the timing), and the cache's memory beside its
// budget. The zoom is the widget's: the canvas picture is the same at 400 %.
void BM_SharpMoveDragStep(benchmark::State& state) {
    Editor editor;
    fillEditor(editor, 4096, 1000);
    SharpPictures::Options options;
    options.decode = [](const std::string& path) -> std::optional<Image> {
        return bench::noisyImage(512, 512, static_cast<unsigned>(std::hash<std::string>{}(path)));
    };
    SharpPictures sharp(options);
    CanvasRenderer renderer;
    renderer.setSharpPictures(&sharp);
    renderer.render(editor.doc);
    sharp.startWanted();
    sharp.waitUntilIdle();
    sharp.collectFinished();
    renderer.render(editor.doc);
    const SpriteElement& target = editor.doc.elements.back();
    timeDragSteps(state, editor, renderer, static_cast<int>(target.x) + 10,
                  static_cast<int>(target.y) + 10, [&] { sharp.startWanted(); });
    state.counters["cache_MiB"] = static_cast<double>(sharp.bytesHeld()) / (1 << 20);
    state.counters["budget_MiB"] = static_cast<double>(sharp.budgetBytes()) / (1 << 20);
}
BENCHMARK(BM_SharpMoveDragStep)->Unit(benchmark::kMillisecond);

// One pointer move of a corner drag: a size never drawn before, so its thumbnail is scaled anew.
void BM_ResizeDragStep(benchmark::State& state) {
    Editor editor;
    fillEditor(editor, 4096, 1000);
    CanvasRenderer renderer;
    SpriteElement& target = editor.doc.elements.back();
    target.width = target.height = 128;
    renderer.render(editor.doc);
    const int cornerX = static_cast<int>(target.x + target.width);
    const int cornerY = static_cast<int>(target.y + target.height);
    onCanvasLeftButtonDown(editor, cornerX, cornerY);
    renderer.render(editor.doc);
    int step = 0;
    for (auto _ : state) {
        ++step;
        onCanvasPointerMove(editor, cornerX + step % 191 - 64, cornerY + (step / 191) % 191 - 64);
        benchmark::DoNotOptimize(renderer.render(editor.doc));
    }
}
BENCHMARK(BM_ResizeDragStep)->Unit(benchmark::kMillisecond);

// One pointer move of a drag of the selected sprite's pivot mark (0) or left 9-slice guide (1),
// then the render: only the sprite under them is repainted.
void BM_SliceDragStep(benchmark::State& state) {
    Editor editor;
    fillEditor(editor, 4096, 1000);
    CanvasRenderer renderer;
    SpriteElement& target = editor.doc.elements.back();
    target.width = target.height = 256;
    target.pivot = AtlasPivot{0.5, 0.5};
    target.borders = AtlasInsets{64, 64, 64, 64};
    renderer.render(editor.doc);
    const bool guide = state.range(0) == 1;
    // The guide is grabbed halfway down, where no corner's zone reaches.
    timeDragSteps(state, editor, renderer, static_cast<int>(target.x) + (guide ? 32 : 128),
                  static_cast<int>(target.y) + (guide ? 168 : 128));
    if (editor.drag.sliceHandle == SliceHandle::None) state.SkipWithError("nothing was grabbed");
}
BENCHMARK(BM_SliceDragStep)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// A view's worth (1024 x 768 screen pixels) of a 4096 x 4096 canvas shown at a zoom step.
void BM_ShowZoomedView(benchmark::State& state) {
    const Zoom zoom = kZoomSteps[state.range(0)];
    std::vector<std::uint32_t> canvas(std::size_t{4096} * 4096);
    std::mt19937 rng(3);
    for (std::uint32_t& p : canvas) p = static_cast<std::uint32_t>(rng()) | 0xFF000000u;
    const PixelRect rect = PixelRect{0, 0, 1024, 768}.intersected(
        {0, 0, zoomedLength(4096, zoom), zoomedLength(4096, zoom)});
    std::vector<std::uint32_t> out(std::size_t{1024} * 768);
    for (auto _ : state) {
        showZoomed({canvas.data(), 4096, 4096, 4096}, zoom, rect, {out.data(), 1024, 768, 1024});
        benchmark::DoNotOptimize(out.data());
    }
    state.SetLabel(std::to_string(zoom.numerator) + "/" + std::to_string(zoom.denominator));
}
BENCHMARK(BM_ShowZoomedView)->DenseRange(0, kZoomStepCount - 1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlim
