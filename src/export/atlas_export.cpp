#include "export/atlas_export.h"

#include <optional>

#include "document/codecs/image_codecs.h"
#include "document/imaging/image_ops.h"
#include "document/imaging/png_writer.h"
#include "document/io/file_write.h"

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

// Composes the sprites and writes the PNG; the clock charges each stage.
ExportResult writeSpritesheet(const Document& doc, const std::string& pngPath,
                              const ExportObserver& observer, const PngOptions& png,
                              StageClock& clock) {
    if (doc.elements.empty()) return ExportResult::NothingToExport;

    // Created zero-filled: every pixel starts as (0, 0, 0, 0).
    std::optional<Image> canvas = Image::create(doc.canvasWidth, doc.canvasHeight);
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

    const bool pngWritten = writePngFile(*canvas, pngPath, png);
    clock.charge(&ExportStageTimes::pngWrite);
    return pngWritten ? ExportResult::Success : ExportResult::PngWriteFailed;
}

}  // namespace

ExportResult exportAtlas(const Document& doc, const ExportPaths& paths,
                         const ExportObserver& observer, const PngOptions& png) {
    StageClock clock(observer.times);
    if (const ExportResult result = writeSpritesheet(doc, paths.png, observer, png, clock);
        result != ExportResult::Success) {
        return result;
    }
    const bool xmlWritten =
        writeFileAtomically(paths.xml, textureAtlasXml(doc.elements, paths.png));
    clock.charge(&ExportStageTimes::xmlWrite);
    return xmlWritten ? ExportResult::Success : ExportResult::XmlWriteFailed;
}

ExportResult exportAtlas(const Document& doc, const std::string& pngPath, const AtlasData& data,
                         std::span<const AtlasDataFile> files, const ExportObserver& observer,
                         std::size_t& failedFile, const PngOptions& png) {
    StageClock clock(observer.times);
    if (const ExportResult result = writeSpritesheet(doc, pngPath, observer, png, clock);
        result != ExportResult::Success) {
        return result;
    }
    const std::optional<std::size_t> failed = writeAtlasDataFiles(data, files);
    clock.charge(&ExportStageTimes::xmlWrite);
    if (!failed) return ExportResult::Success;
    failedFile = *failed;
    return ExportResult::XmlWriteFailed;
}

}  // namespace vorlim
