#include "export/atlas_data_files.h"

#include <filesystem>
#include <string_view>
#include <system_error>

#include "base/path_text.h"
#include "document/image_import.h"
#include "export/atlas_export.h"
#include "export/template_format.h"

namespace vorlim {

namespace {

namespace fs = std::filesystem;

std::string dataPathBeside(std::string_view png, std::string_view extension) {
    const std::string_view folder = png.substr(0, png.size() - fileNameOf(png).size());
    return std::string(folder) + fileNameWithoutExtension(png) + std::string(extension);
}

// The folders that `suffix` names below `base` ("/hero/walk.tres": base and base/hero), one at a
// time: only where the output's own folder exists, as for every other file. A folder that
// cannot be made fails the write of its file, with the reason.
void makeFoldersBelow(const std::string& base, std::string_view suffix) {
    for (std::size_t slash = 0; (slash = suffix.find('/', slash)) != std::string_view::npos;
         ++slash) {
        std::error_code ignored;
        fs::create_directory(base + std::string(suffix.substr(0, slash)), ignored);
    }
}

std::string textOf(const AtlasDataFile& file, const AtlasData& data) {
    if (file.format->dataTemplate) return templateText(*file.format, data, file.sheet);
    return file.format->text(data, file.sheet);
}

std::string basePathOf(const AtlasDataFile& file) {
    return file.path.substr(0, file.path.size() - file.format->extension.size());
}

}  // namespace

AtlasData atlasDataOf(const ElementList& elements, const std::string& pngPath, int canvasWidth,
                      int canvasHeight) {
    AtlasData data;
    data.sheets.push_back(AtlasSheet{std::string(fileNameOf(pngPath)), canvasWidth, canvasHeight});
    data.frames.reserve(elements.size());
    for (const SpriteElement& sprite : elements) {
        AtlasFrame frame;
        frame.name = sprite.name;
        frame.x = atlasCoordinate(sprite.x);
        frame.y = atlasCoordinate(sprite.y);
        frame.width = atlasCoordinate(sprite.width);
        frame.height = atlasCoordinate(sprite.height);
        frame.sourceWidth = frame.width;
        frame.sourceHeight = frame.height;
        data.frames.push_back(std::move(frame));
    }
    return data;
}

void addSpriteExtras(AtlasData& data, const ElementList& elements, const PictureSizeOf& sizeOf) {
    for (std::size_t i = 0; i < elements.size() && i < data.frames.size(); ++i) {
        const SpriteElement& sprite = elements[i];
        AtlasFrame& frame = data.frames[i];
        frame.pivot = sprite.pivot;
        if (!sprite.borders && !sprite.padding) continue;
        const std::optional<PictureSize> picture = sizeOf(sprite);
        const auto drawn = [&](const AtlasInsets& insets) {
            return picture ? scaledInsets(insets, picture->width, picture->height, frame.width,
                                          frame.height)
                           : insets;
        };
        if (sprite.borders) frame.borders = drawn(*sprite.borders);
        if (sprite.padding) frame.padding = drawn(*sprite.padding);
    }
}

std::vector<AtlasDataFile> atlasDataFiles(std::span<const AtlasFormat* const> formats,
                                          std::span<const std::string> sheetPngs) {
    std::vector<AtlasDataFile> files;
    for (const AtlasFormat* format : formats) {
        const std::size_t count = format->filePerSheet ? sheetPngs.size() : 1;
        for (std::size_t sheet = 0; sheet < count && sheet < sheetPngs.size(); ++sheet) {
            files.push_back({format, sheet, dataPathBeside(sheetPngs[sheet], format->extension)});
        }
    }
    return files;
}

std::optional<std::pair<std::size_t, std::size_t>> firstSharedPath(
    std::span<const AtlasDataFile> files) {
    // A few formats times the sheets: comparing every pair costs nothing.
    for (std::size_t i = 0; i < files.size(); ++i) {
        for (std::size_t j = i + 1; j < files.size(); ++j) {
            if (files[i].path == files[j].path) return std::pair{i, j};
        }
    }
    return std::nullopt;
}

void addAtlasDataFiles(OutputSet& set, const AtlasData& data,
                       std::span<const AtlasDataFile> files) {
    for (const AtlasDataFile& file : files) {
        if (!file.format->files) {
            set.add(file.path, textOf(file, data));
            continue;
        }
        const std::string base = basePathOf(file);
        for (AtlasFilePart& part : file.format->files(data)) {
            makeFoldersBelow(base, part.suffix);
            set.add(base + part.suffix, std::move(part.text));
        }
    }
}

std::vector<std::string> atlasDataFilePaths(const AtlasData& data,
                                            std::span<const AtlasDataFile> files) {
    std::vector<std::string> paths;
    for (const AtlasDataFile& file : files) {
        if (!file.format->files) {
            paths.push_back(file.path);
            continue;
        }
        const std::string base = basePathOf(file);
        for (const AtlasFilePart& part : file.format->files(data))
            paths.push_back(base + part.suffix);
    }
    return paths;
}

std::optional<std::size_t> failedDataFile(const AtlasData& data,
                                          std::span<const AtlasDataFile> files,
                                          const FileWriteFailure& failure) {
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (files[i].path == failure.path) return i;
        if (!files[i].format->files) continue;
        // Made again: this happens once, when a write has failed.
        const std::string base = basePathOf(files[i]);
        for (const AtlasFilePart& part : files[i].format->files(data)) {
            if (base + part.suffix == failure.path) return i;
        }
    }
    return std::nullopt;
}

std::optional<std::size_t> writeAtlasDataFiles(const AtlasData& data,
                                               std::span<const AtlasDataFile> files) {
    OutputSet set;
    addAtlasDataFiles(set, data, files);
    const FileWriteResult written = set.write();
    if (written) return std::nullopt;
    return failedDataFile(data, files, *written.failure);
}

}  // namespace vorlim
