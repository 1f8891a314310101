#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_settings.h"
#include "document/imaging/png_writer.h"
#include "document/long_work.h"

namespace vorlim {

// From this side on, writing a sheet takes long enough to announce.
inline constexpr int kSlowPngSide = 2048;

// Images to pack into sheets, and the files to write.
struct AtlasRequest {
    std::vector<std::string> imagePaths;  // in order; each file is decoded once
    std::string output;                   // the first sheet's PNG, with or without ".png"
    int canvasSide = 1024;                // the square sheet unless the size is automatic
    PackSettings settings{};
    FormatOptions formats = defaultFormatOptions();
    PngOptions png = {};
    // A layout of the packed sprites written with the sheets, as the editor's Add... makes them.
    std::optional<std::string> layoutPath;
    bool stopOnWarnings = false;  // any warning ends the run before a file is written
};

// What a long run tells as it goes; every member may be left empty.
struct AtlasProgress {
    LongWork* decoding = nullptr;  // runs the decoding of the images; at once when none
    std::function<void()> decoded;
    std::function<void(std::size_t sheet, std::size_t sheets)> composing;  // sheet from 0
    // Before a sheet of kSlowPngSide or more is written to `png`.
    std::function<void(const std::string& png)> writingLarge;
};

struct AtlasWarning {
    std::string kind;  // names warnings of one kind together ("images were skipped")
    std::string text;  // one warning, one line
};

enum class AtlasFailureKind {
    Refused,            // the request asks for what cannot be written; nothing was written
    Failed,             // reading, packing or writing failed; nothing was replaced
    StoppedByWarnings,  // stopOnWarnings and there were warnings; nothing was written
};

// Sprites that found no place on the sheets allowed.
struct SpritesNotFitting {
    std::size_t unplaced = 0;
    std::size_t total = 0;
    int holdingSide = 0;  // the side of a sheet that would hold them, 0 when none can
};

struct AtlasFailure {
    AtlasFailureKind kind = AtlasFailureKind::Failed;
    std::string message;  // one line; empty for StoppedByWarnings
    std::optional<SpritesNotFitting> notFitting;
};

struct AtlasOutcome {
    std::vector<AtlasWarning> warnings;  // in the order they arose
    std::optional<AtlasFailure> failure;
};

// Decodes each image once, names, scales and trims the sprites, finds identical ones, packs
// them as the settings say and writes every sheet with its data files (and the layout when
// asked) as one set of files: all of them replace their targets or none does.
AtlasOutcome packAtlas(const AtlasRequest& request, const AtlasProgress& progress = {});

}  // namespace vorlim
