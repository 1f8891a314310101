#include "export/atlas_export.h"

#include <optional>

#include "export/sprite_compose.h"
#include "image/image.h"
#include "image/png/png_writer.h"

namespace vorlim {

namespace {

class StageClock {
  public:
    explicit StageClock(ExportStageTimes* times) : times_(times) {}
    // Adds the time since the previous call to `stage`.
    void charge(std::chrono::nanoseconds ExportStageTimes::*stage) {
        if (!times_) return;
        const auto now = std::chrono::steady_clock::now();
        times_->*stage += std::chrono::duration_cast<std::chrono::nanoseconds>(now - last_);
        last_ = now;
    }

  private:
    ExportStageTimes* times_;
    std::chrono::steady_clock::time_point last_ = std::chrono::steady_clock::now();
};

// Composes every sprite onto a transparent canvas-size image; Success when `canvas` holds it.
ExportResult composeCanvas(const Document& doc, const ExportObserver& observer, StageClock& clock,
                           std::optional<Image>& canvas) {
    if (doc.elements.empty()) return ExportResult::NothingToExport;

    // Created zero-filled: every pixel starts as (0, 0, 0, 0).
    canvas = Image::create(doc.canvasWidth, doc.canvasHeight);
    if (!canvas) return ExportResult::CouldNotCreateImage;
    prepareForDrawing(*canvas);

    ComposeHooks hooks;
    hooks.spriteDone = observer.spriteDone;
    hooks.decode = observer.decode;
    hooks.progress = observer.progress;
    if (observer.progress) observer.progress->start(doc.elements.size() + 1);
    // Decoding and drawing overlap on the worker threads, so they are timed as one stage.
    const bool composed = composeSprites(*canvas, doc.elements, hooks);
    clock.charge(&ExportStageTimes::decodeAndCompose);
    // Nothing has been written yet, so a cancel here loses nothing; once the writing has begun
    // it runs to its end.
    if (!composed || (observer.progress && observer.progress->cancelRequested())) {
        return ExportResult::Cancelled;
    }
    if (observer.beforeWriting && !observer.beforeWriting()) return ExportResult::Cancelled;
    return ExportResult::Success;
}

// Writes the canvas as the PNG and the files of `rest` after it, as one set.
FileWriteResult writeWithSpritesheet(std::optional<Image>& canvas, const std::string& pngPath,
                                     const PngOptions& png, OutputSet rest,
                                     const ExportObserver& observer, StageClock& clock) {
    OutputSet outputs;
    outputs.add(pngPath, [&](FileSink& file) {
        const bool written = writePng(*canvas, file, png);
        clock.charge(&ExportStageTimes::pngWrite);
        if (observer.progress) observer.progress->step();
        // Released before the data files are made: the largest canvas alone is 64 MiB.
        canvas.reset();
        return written;
    });
    outputs.append(std::move(rest));
    const FileWriteResult written = outputs.write();
    clock.charge(&ExportStageTimes::xmlWrite);
    if (!written && observer.writeFailure) *observer.writeFailure = *written.failure;
    return written;
}

}  // namespace

ExportResult exportAtlas(const Document& doc, const ExportPaths& paths,
                         const ExportObserver& observer, const PngOptions& png,
                         OutputSet alongside) {
    StageClock clock(observer.times);
    std::optional<Image> canvas;
    if (const ExportResult composed = composeCanvas(doc, observer, clock, canvas);
        composed != ExportResult::Success) {
        return composed;
    }
    OutputSet rest;
    rest.add(paths.xml, textureAtlasXml(doc.elements, paths.png));
    rest.append(std::move(alongside));
    const FileWriteResult written =
        writeWithSpritesheet(canvas, paths.png, png, std::move(rest), observer, clock);
    if (written) return ExportResult::Success;
    if (written.failure->path == paths.png) return ExportResult::PngWriteFailed;
    if (written.failure->path == paths.xml) return ExportResult::XmlWriteFailed;
    return ExportResult::AlongsideWriteFailed;
}

ExportResult exportAtlas(const Document& doc, const std::string& pngPath, const AtlasData& data,
                         std::span<const AtlasDataFile> files, const ExportObserver& observer,
                         std::size_t& failedFile, const PngOptions& png) {
    StageClock clock(observer.times);
    std::optional<Image> canvas;
    if (const ExportResult composed = composeCanvas(doc, observer, clock, canvas);
        composed != ExportResult::Success) {
        return composed;
    }
    OutputSet rest;
    addAtlasDataFiles(rest, data, files);
    const FileWriteResult written =
        writeWithSpritesheet(canvas, pngPath, png, std::move(rest), observer, clock);
    if (written) return ExportResult::Success;
    if (written.failure->path == pngPath) return ExportResult::PngWriteFailed;
    failedFile = failedDataFile(data, files, *written.failure).value_or(0);
    return ExportResult::XmlWriteFailed;
}

}  // namespace vorlim
