// The zoomed canvas on the real Qt widgets (offscreen): a drag step and a zoom change on a
// 4096 x 4096 canvas with 1000 sprites, each including the repaint of what changed on screen.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEvent>
#include <memory>
#include <random>
#include <string>

#include "app/application.h"
#include "app/commands.h"
#include "app/qt/qt_platform.h"
#include "bench_images.h"

namespace vorlim {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vorlim-zoom-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

using bench::patternThumbnail;

// Counts the canvas's paint events, to show that each step really reached the screen.
class PaintCounter : public QObject {
  public:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
    std::int64_t paints = 0;
};

Event menu(int command) {
    Event event;
    event.kind = EventKind::Menu;
    event.source = command;
    return event;
}

Event canvasEvent(ControlEventType type, int x, int y) {
    Event event;
    event.kind = EventKind::Control;
    event.source = canvasView;
    event.type = type;
    event.x = x;
    event.y = y;
    return event;
}

// The editor window with a 4096 canvas of 1000 sprites of 32..256 px, the last one selected,
// everything painted once.
struct ZoomedEditor {
    ZoomedEditor() {
        app.start();
        platform.widgetFor(canvasView)->installEventFilter(&paintCounter);
        platform.attach([this](const Event& e) { return app.handleEvent(e); },
                        [](const std::vector<std::string>&) {});
        app.handleEvent(menu(kCommandCanvas4096));
        Document& doc = app.editor().doc;
        for (int i = 0; i < 16; ++i) {
            doc.imageCache["img" + std::to_string(i) + ".png"] = {patternThumbnail(i), 512, 512};
        }
        std::mt19937 rng(7);
        std::uniform_int_distribution<int> size(32, 256);
        std::uniform_real_distribution<float> place(0, 4096 - 256);
        for (int i = 0; i < 1000; ++i) {
            SpriteElement e;
            e.tag = 1;
            e.x = place(rng);
            e.y = place(rng);
            e.width = static_cast<float>(size(rng));
            e.height = static_cast<float>(size(rng));
            e.sourcePath = "img" + std::to_string(i % 16) + ".png";
            e.name = "sprite " + std::to_string(i);
            doc.elements.push_back(e);
        }
        app.editor().views().rebuildSpriteList();
        app.editor().views().redrawCanvas();
        QApplication::processEvents();
    }

    // From 100 %, `steps` menu zooms; the view then shows the top sprite near its top-left.
    void zoomBy(int steps) {
        app.handleEvent(menu(kCommandActualSize));
        for (int i = 0; i < std::abs(steps); ++i) {
            app.handleEvent(menu(steps > 0 ? kCommandZoomIn : kCommandZoomOut));
        }
        const SpriteElement& top = app.editor().doc.elements.back();
        const Zoom zoom = kZoomSteps[kActualSizeStep + steps];
        platform.setScrollPosition(canvasArea, viewPixelOf(static_cast<int>(top.x), 0, zoom) - 100,
                                   viewPixelOf(static_cast<int>(top.y), 0, zoom) - 100);
        QApplication::processEvents();
    }

    QApplication& qt = qtApp();  // before the platform, whose event loop needs it
    qt::QtPlatform platform;
    Application app{platform};
    PaintCounter paintCounter;
};

void reportPaints(benchmark::State& state, const ZoomedEditor& editor, std::int64_t before) {
    state.counters["paints"] =
        benchmark::Counter(static_cast<double>(editor.paintCounter.paints - before),
                           benchmark::Counter::kAvgIterations);
}

// One pointer move of a move drag, the property panel, the render and the repaint on screen.
void BM_ZoomedMoveDragStep(benchmark::State& state) {
    ZoomedEditor editor;
    editor.zoomBy(static_cast<int>(state.range(0)));
    const SpriteElement& top = editor.app.editor().doc.elements.back();
    const int startX = static_cast<int>(top.x) + 10, startY = static_cast<int>(top.y) + 10;
    editor.app.handleEvent(canvasEvent(ControlEventType::LeftButtonDown, startX, startY));
    QApplication::processEvents();
    int step = 0;
    const std::int64_t paintsBefore = editor.paintCounter.paints;
    for (auto _ : state) {
        const int offset = ++step % 32;
        editor.app.handleEvent(
            canvasEvent(ControlEventType::MouseMove, startX + offset, startY + offset / 2));
        QApplication::processEvents();
    }
    reportPaints(state, editor, paintsBefore);
    state.SetLabel(std::to_string(100 * kZoomSteps[kActualSizeStep + state.range(0)].numerator /
                                  kZoomSteps[kActualSizeStep + state.range(0)].denominator) +
                   " %");
}
// 25 %, 100 %, 400 %.
BENCHMARK(BM_ZoomedMoveDragStep)->Arg(-4)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond);

// One wheel notch of scrolling (48 px) back and forth, with the repaint of what came into view.
void BM_PanStep(benchmark::State& state) {
    ZoomedEditor editor;
    editor.zoomBy(static_cast<int>(state.range(0)));
    const ScrollView start = editor.platform.scrollView(canvasArea);
    const std::int64_t paintsBefore = editor.paintCounter.paints;
    int step = 0;
    for (auto _ : state) {
        const int offset = (++step % 2) * 48;
        editor.platform.setScrollPosition(canvasArea, start.scrollX, start.scrollY + offset);
        QApplication::processEvents();
    }
    reportPaints(state, editor, paintsBefore);
}
// 25 %, 100 %, 400 %.
BENCHMARK(BM_PanStep)->Arg(-4)->Arg(0)->Arg(3)->Unit(benchmark::kMillisecond)->UseRealTime();

// One menu zoom from the given step to the next one in or out, with the repaint of the view:
// the reduced tiles of the new zoom are made afresh as they come into view.
void BM_ZoomChange(benchmark::State& state) {
    ZoomedEditor editor;
    const int from = static_cast<int>(state.range(0));
    const int command = state.range(1) > 0 ? kCommandZoomIn : kCommandZoomOut;
    const int back = state.range(1) > 0 ? kCommandZoomOut : kCommandZoomIn;
    editor.zoomBy(from);
    const std::int64_t paintsBefore = editor.paintCounter.paints;
    for (auto _ : state) {
        editor.app.handleEvent(menu(command));
        QApplication::processEvents();
        state.PauseTiming();
        editor.app.handleEvent(menu(back));
        QApplication::processEvents();
        state.ResumeTiming();
    }
    // Per zoom there and back.
    reportPaints(state, editor, paintsBefore);
}
// 100 -> 67, 67 -> 50, 50 -> 33, 25 -> 12.5, 12.5 -> 6.25 (the whole canvas), 100 -> 200,
// 400 -> 800.
BENCHMARK(BM_ZoomChange)
    ->Args({0, -1})
    ->Args({-1, -1})
    ->Args({-2, -1})
    ->Args({-4, -1})
    ->Args({-5, -1})
    ->Args({0, 1})
    ->Args({3, 1})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace vorlim
