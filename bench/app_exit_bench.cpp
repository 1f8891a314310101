// Closing the editor's window with 1500 sprites open: from the close event to the window, the
// application and everything they hold gone (the user's wait before the process ends).
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QTemporaryDir>
#include <fstream>
#include <memory>
#include <string>

#include "app/application.h"
#include "app/qt/qt_platform.h"
#include "bench_images.h"
#include "image/png/png_writer.h"

namespace vorlim {
namespace {

QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "vorlim-exit-bench";
    static char* argv[] = {name, nullptr};
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static auto* app = new QApplication(argc, argv);
    return *app;
}

constexpr int kSprites = 1500;

// A saved project of kSprites small images in rows on a 4096 canvas, so closing asks nothing.
std::string writeProject(const QTemporaryDir& folder) {
    std::string sprites;
    int x = 0, y = 0, rowHeight = 0;
    for (int i = 0; i < kSprites; ++i) {
        const int width = 16 + i % 48, height = 16 + (i * 7) % 40;
        const std::string name = "s" + std::to_string(i);
        writePngFile(bench::noisyImage(width, height, static_cast<unsigned>(i)),
                     folder.filePath(QString::fromStdString(name + ".png")).toStdString());
        if (x + width > 4096) {
            x = 0;
            y += rowHeight;
            rowHeight = 0;
        }
        if (!sprites.empty()) sprites += ",";
        sprites += R"({"path": ")" + name + R"(.png", "name": ")" + name + R"(", "x": )" +
                   std::to_string(x) + R"(, "y": )" + std::to_string(y) + R"(, "width": )" +
                   std::to_string(width) + R"(, "height": )" + std::to_string(height) + "}";
        x += width;
        rowHeight = std::max(rowHeight, height);
    }
    const std::string path = folder.filePath("many.vorlim").toStdString();
    std::ofstream(path) << R"({"version": 1, "canvas": {"width": 4096, "height": 4096}, )"
                        << R"("sprites": [)" << sprites << "]}";
    return path;
}

void BM_CloseWindowOf1500Sprites(benchmark::State& state) {
    qtApp();
    QTemporaryDir folder;
    const std::string project = writeProject(folder);
    for (auto _ : state) {
        state.PauseTiming();
        auto platform = std::make_unique<qt::QtPlatform>(folder.filePath("settings.ini"));
        auto app = std::make_unique<Application>(*platform);
        app->start();
        app->openFiles({project});
        platform->attach([&](const Event& e) { return app->handleEvent(e); },
                         [](const std::vector<std::string>&) {});
        QApplication::processEvents();
        if (app->editor().doc.elements.size() != kSprites) state.SkipWithError("not opened");
        state.ResumeTiming();

        Event close;
        close.kind = EventKind::WindowClose;
        if (app->handleEvent(close)) state.SkipWithError("the window stayed");
        app.reset();
        platform.reset();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}
BENCHMARK(BM_CloseWindowOf1500Sprites)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
}  // namespace vorlim
