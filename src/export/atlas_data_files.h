#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "document/document.h"
#include "export/atlas_data.h"
#include "export/atlas_format.h"
#include "io/output_set.h"

namespace vorlim {

// The atlas of a layout as it stands: one sheet of the canvas size, every sprite a frame in
// ElementList order with its coordinates cut toward zero as in the XML; nothing trimmed,
// turned or shared.
AtlasData atlasDataOf(const ElementList& elements, const std::string& pngPath, int canvasWidth,
                      int canvasHeight);

// The size of a sprite's picture (its file's, without a 9-patch image's markers); none when it
// does not decode.
using PictureSizeOf = std::function<std::optional<PictureSize>(const SpriteElement&)>;

// Gives each frame of atlasDataOf its sprite's own pivot, and its 9-slice borders and padding,
// which are kept in the pixels of its picture, scaled to the size the sheet shows it at (kept as
// they are where the picture's size is unknown).
void addSpriteExtras(AtlasData& data, const ElementList& elements, const PictureSizeOf& sizeOf);

// One data file to write: which format, for which sheet (0 for a format that lists every sheet)
// and where.
struct AtlasDataFile {
    const AtlasFormat* format = nullptr;
    std::size_t sheet = 0;
    std::string path;
};

// The data files of `formats` for sheets whose PNGs are `sheetPngs`, in format order, each
// beside its PNG with the PNG's base name ("out/sheet-1.png" -> "out/sheet-1.json"); a format
// that lists every sheet is named after the first.
std::vector<AtlasDataFile> atlasDataFiles(std::span<const AtlasFormat* const> formats,
                                          std::span<const std::string> sheetPngs);

// The first two entries of `files` with the same path, if any.
std::optional<std::pair<std::size_t, std::size_t>> firstSharedPath(
    std::span<const AtlasDataFile> files);

// Adds each file to `set`, in order, so that they replace their targets together with the rest
// of the set (the sheets' PNGs, a layout). A format that writes several files adds each of them,
// and the folders they go in are made now.
void addAtlasDataFiles(OutputSet& set, const AtlasData& data, std::span<const AtlasDataFile> files);

// Every path that `files` write: a format that writes several files has each of them listed.
std::vector<std::string> atlasDataFilePaths(const AtlasData& data,
                                            std::span<const AtlasDataFile> files);

// The index in `files` of the file that `failure` names, if it is one of them (or one of the
// files of a format that writes several, made from `data`).
std::optional<std::size_t> failedDataFile(const AtlasData& data,
                                          std::span<const AtlasDataFile> files,
                                          const FileWriteFailure& failure);

// Writes the files as one set: all of them or none. The index of the one that could not be
// written, if any.
std::optional<std::size_t> writeAtlasDataFiles(const AtlasData& data,
                                               std::span<const AtlasDataFile> files);

}  // namespace vorlim
