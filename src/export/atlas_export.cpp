#include "export/atlas_export.h"

#include <optional>

#include "document/codecs/image_codecs.h"
#include "document/imaging/image_ops.h"
#include "document/imaging/png_writer.h"

namespace vorlim {

namespace {

struct DrawRect {
    int x, y, width, height;
};

std::optional<DrawRect> drawingRect(const SpriteElement& sprite) {
    const auto x = toDrawingPixel(sprite.x);
    const auto y = toDrawingPixel(sprite.y);
    const auto width = toDrawingPixel(sprite.width);
    const auto height = toDrawingPixel(sprite.height);
    if (!x || !y || !width || !height || *width <= 0 || *height <= 0) return std::nullopt;
    return DrawRect{*x, *y, *width, *height};
}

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
    const PixelRect canvasBounds = boundsOf(*canvas);

    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const SpriteElement& sprite = doc.elements[i];
        // Decoded afresh for every sprite, so only one full-size image is held at a time.
        std::optional<Image> source = loadImageFile(sprite.sourcePath);
        clock.charge(&ExportStageTimes::decode);
        if (source) {
            // Same size: copied as it is; otherwise only the part on the canvas is resampled.
            if (const std::optional<DrawRect> rect = drawingRect(sprite)) {
                drawImageScaled(*canvas, *source, rect->x, rect->y, rect->width, rect->height,
                                BlendRule::SourceOver, canvasBounds);
            }
            clock.charge(&ExportStageTimes::scaleAndBlend);
        }
        if (observer.spriteDone) observer.spriteDone(i, source.has_value());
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
    failedFile = failedDataFile(files, *written.failure).value_or(0);
    return ExportResult::XmlWriteFailed;
}

}  // namespace vorlim
