#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_failure.h"
#include "atlas/atlas_settings.h"
#include "atlas/output_clash.h"
#include "base/long_work.h"
#include "base/picture_memory.h"
#include "image/png/png_writer.h"

namespace vorlim {

// From this side on, writing a sheet takes long enough to announce.
inline constexpr int kSlowPngSide = 2048;

struct SpriteSize {
    float width = 0;
    float height = 0;
    friend bool operator==(const SpriteSize&, const SpriteSize&) = default;
};

// One image to pack.
struct AtlasSprite {
    std::string path;
    std::optional<std::string> name;          // none: the file's name without its extension
    std::optional<SpriteSize> size;           // resampled to it first; none: the natural size
    std::optional<AtlasPivot> pivot = {};     // its own, as fractions of its size
    std::optional<AtlasInsets> borders = {};  // 9-slice, in the pixels of its file
    std::optional<AtlasInsets> padding = {};  // of its content, likewise
};

// An animation of the sprites of the given names, in play order.
struct NamedAnimation {
    std::string name;
    std::vector<std::string> frames;
    double framesPerSecond = kDefaultFramesPerSecond;
    bool loops = true;
    friend bool operator==(const NamedAnimation&, const NamedAnimation&) = default;
};

// One more atlas of the same sprites: written as the output with `suffix` before ".png", at
// the settings' scale times `scale`.
struct AtlasVariant {
    std::string suffix;
    double scale = 1;
    friend bool operator==(const AtlasVariant&, const AtlasVariant&) = default;
};

// Images to pack into sheets, and the files to write.
struct AtlasRequest {
    std::vector<AtlasSprite> sprites;  // in order; each file is decoded once
    std::string output;                // the first sheet's PNG, with or without ".png"
    // None: one atlas at `output`. Every variant is packed from the same decoded images; with
    // the css format they are placed alike for its image-set (image_set.h).
    std::vector<AtlasVariant> variants;
    int canvasSide = 1024;  // the square sheet unless the size is automatic
    PackSettings settings{};
    FormatOptions formats = defaultFormatOptions();
    PngOptions png = {};
    // Written beside any that formats.animationsFromNames makes, which yield to them by name.
    std::vector<NamedAnimation> animations = {};
    // A layout of the packed sprites written with the sheets, as the editor's Add... makes them.
    std::optional<std::string> layoutPath;
    bool stopOnWarnings = false;  // any warning ends the run before a file is written
    // Files the run reads besides the images (a project file), which no output may be.
    std::vector<NamedFile> alsoRead = {};
    FileBounds bounds = {};
    // Reads one image file for its decoding; loadImageFile when empty.
    std::function<std::optional<Image>(const std::string& path)> decode = {};
    // What the decoded images in flight may take together, and again the regions held for the
    // whole run; see PictureScope.
    std::uint64_t memoryBytes = defaultPictureBudget();
};

// What a long run tells as it goes; every member may be left empty.
struct AtlasProgress {
    LongWork* decoding = nullptr;  // runs the decoding of the images; at once when none
    std::function<void()> decoded;
    std::function<void(std::size_t sheet, std::size_t sheets)> composing;  // sheet from 0
    LongWork* encoding = nullptr;  // runs the encoding of each GPU page; at once when none
    // Before a sheet of kSlowPngSide or more is written to `png`.
    std::function<void(const std::string& png)> writingLarge;
};

struct AtlasWarning {
    std::string kind;  // names warnings of one kind together ("images were skipped")
    std::string text;  // one warning, one line
};

// One atlas as written: its data and the PNG of each of its sheets.
struct BuiltAtlas {
    AtlasData data;
    std::vector<std::string> sheetPaths;
};

struct AtlasOutcome {
    std::vector<AtlasWarning> warnings;  // in the order they arose
    std::optional<AtlasFailure> failure;
    std::vector<BuiltAtlas> atlases;   // one per variant, when nothing failed
    std::vector<std::string> written;  // every file written, sheets first
};

// `output` with `suffix` before its ".png", if it has one.
std::string variantOutput(const std::string& output, const std::string& suffix);

// Decodes each image once, names, scales and trims the sprites, finds identical ones, packs
// them as the settings say and writes every sheet of every variant with its data files (and the
// layout when asked) as one set of files: all of them replace their targets or none does.
AtlasOutcome packAtlas(const AtlasRequest& request, const AtlasProgress& progress = {});

// The first atlas's sheets as packAtlas writes them, composed in memory and written nowhere.
struct ComposedAtlas {
    AtlasData data;
    std::vector<Image> sheets;
    std::vector<std::size_t> spriteOf;  // for each frame, its sprite's index in the request
    std::vector<AtlasWarning> warnings;
};

// Packs and composes as packAtlas does, but writes nothing: no file is checked, no warning
// stops it and data templates are not read (they change no pixel). Once `stopped` says so it
// ends early with a failure that has no message.
AtlasResult<ComposedAtlas> composeAtlasSheets(const AtlasRequest& request,
                                              const std::function<bool()>& stopped = {});

// Makes the folder that `output`'s first sheet goes into, as build tools do; the failure, worded
// "could not make the folder 'x': reason; nothing was written", when it cannot.
AtlasResult<void> makeOutputFolder(const std::string& output);

}  // namespace vorlim
