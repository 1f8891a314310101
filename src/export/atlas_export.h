#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "base/long_work.h"
#include "document/document.h"
#include "document/sprite_sources.h"
#include "export/atlas_data_files.h"
#include "image/png/png_writer.h"
#include "io/output_set.h"

namespace vorlim {

struct ExportPaths {
    std::string png;
    std::string xml;
};

// ".png" appended unless the path already has the extension png (any case); the XML beside it.
ExportPaths exportPathsFor(const std::string& chosenPath);

// The five entity replacements, then TAB/LF/CR as character references and the characters
// XML 1.0 forbids as U+FFFD.
std::string xmlEscape(std::string_view text);

// A float cut toward zero for the XML. NaN gives 0; values beyond the 32-bit range are clamped
// to it, so that readers parsing the attribute as an int never overflow.
long long atlasCoordinate(float value);

// The whole TextureAtlas XML, CR LF line ends.
std::string textureAtlasXml(const ElementList& elements, const std::string& pngPath);

// Drawing on the composed image cannot fail (it is our own buffer), so no result stands for it.
enum class ExportResult {
    Success,
    Cancelled,  // stopped before anything was written
    NothingToExport,
    CouldNotCreateImage,
    PngWriteFailed,
    XmlWriteFailed,
    AlongsideWriteFailed,  // one of the files the caller added to the set
};

// Wall time spent in each stage of one export.
struct ExportStageTimes {
    std::chrono::nanoseconds decodeAndCompose{};
    std::chrono::nanoseconds pngWrite{};
    std::chrono::nanoseconds xmlWrite{};
};

// Optional hooks for callers that report progress or measure the export.
struct ExportObserver {
    // After each sprite has been handled: its index and whether its image decoded.
    std::function<void(std::size_t index, bool decoded)> spriteDone;
    ExportStageTimes* times = nullptr;
    // Reads one image file; loadImageFile when empty.
    ImageDecoder decode;
    // One step per sprite and one for the writing; a cancel before the writing ends the export
    // with Cancelled.
    WorkProgress* progress = nullptr;
    // Asked once every sprite is drawn: false stops the export with Cancelled, nothing written.
    std::function<bool()> beforeWriting;
    // Filled when a file could not be written: which one, at which step, and why.
    FileWriteFailure* writeFailure = nullptr;
};

// Composes every sprite at full size onto a transparent canvas-size image (composeSprites, each
// distinct file decoded once) and writes the PNG, the XML and the files of `alongside` as one
// OutputSet: either all of them replace their targets or none does. Sprites whose file does not
// decode are skipped. The PNG is encoded with `png`; its defaults give the sheet the program has
// always written.
ExportResult exportAtlas(const Document& doc, const ExportPaths& paths,
                         const ExportObserver& observer = {}, const PngOptions& png = {},
                         OutputSet alongside = {});

// The same PNG with `files` in place of the XML, as one set. On XmlWriteFailed, `failedFile` is
// the index of the data file that could not be written.
ExportResult exportAtlas(const Document& doc, const std::string& pngPath, const AtlasData& data,
                         std::span<const AtlasDataFile> files, const ExportObserver& observer,
                         std::size_t& failedFile, const PngOptions& png = {});

}  // namespace vorlim
