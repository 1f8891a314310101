#include "export/atlas_export.h"

#include <optional>

#include "document/imaging/png_writer.h"
#include "document/io/file_write.h"
#include "export/sprite_compose.h"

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

// Composes the sprites and writes the PNG; the clock charges each stage.
ExportResult writeSpritesheet(const Document& doc, const std::string& pngPath,
                              const ExportObserver& observer, const PngOptions& png,
                              StageClock& clock) {
    if (doc.elements.empty()) return ExportResult::NothingToExport;

    // Created zero-filled: every pixel starts as (0, 0, 0, 0).
    std::optional<Image> canvas = Image::create(doc.canvasWidth, doc.canvasHeight);
    if (!canvas) return ExportResult::CouldNotCreateImage;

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

    const bool pngWritten = writePngFile(*canvas, pngPath, png);
    clock.charge(&ExportStageTimes::pngWrite);
    if (observer.progress) observer.progress->step();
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
