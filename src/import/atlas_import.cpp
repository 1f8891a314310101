#include "import/atlas_import.h"

#include <filesystem>
#include <set>
#include <system_error>

#include "base/quoted_text.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"
#include "import/atlas_readers.h"
#include "import/sprite_cuts.h"

namespace vorlim {

namespace {

namespace fs = std::filesystem;

struct Planned {
    std::string dataPath;
    AtlasData data;
    std::vector<std::string> sheetPaths;
    std::vector<std::string> files;
};

std::string sheetPathOf(const std::string& dataPath, const AtlasSheet& sheet) {
    return (fs::path(dataPath).parent_path() / sheet.imageFileName).string();
}

// The atlas read, its sheets decoded for their sizes and its sprites' files named; why not.
std::optional<std::string> plan(const std::string& path, Planned& into) {
    auto read = readAtlasFile(path);
    if (auto* reason = std::get_if<std::string>(&read)) {
        return "cannot read the atlas " + vorlim::quoted(path) + ": " + *reason;
    }
    into.dataPath = path;
    into.data = std::get<AtlasData>(std::move(read));
    std::vector<Image> sizes;
    for (const AtlasSheet& sheet : into.data.sheets) {
        into.sheetPaths.push_back(sheetPathOf(path, sheet));
        const std::optional<Image> image =
            sheet.imageFileName.empty() ? std::nullopt : loadImageFile(into.sheetPaths.back());
        if (!image) {
            return "cannot read the sheet " + vorlim::quoted(into.sheetPaths.back()) + " of " +
                   vorlim::quoted(path);
        }
        // Only the sizes are kept: each sheet is decoded again when its sprites are cut.
        Image size;
        size.width = image->width;
        size.height = image->height;
        sizes.push_back(std::move(size));
    }
    auto files = cutFiles(into.data, sizes);
    if (auto* refusal = std::get_if<std::string>(&files)) {
        return "cannot import " + vorlim::quoted(path) + ": " + *refusal;
    }
    into.files = std::get<std::vector<std::string>>(std::move(files));
    return std::nullopt;
}

}  // namespace

ImportOutcome importAtlases(const std::vector<std::string>& atlasPaths, const std::string& folder) {
    ImportOutcome outcome;
    std::vector<Planned> planned(atlasPaths.size());
    std::set<std::string> files;
    for (std::size_t i = 0; i < atlasPaths.size(); ++i) {
        if (auto failure = plan(atlasPaths[i], planned[i])) {
            outcome.failure = std::move(failure);
            return outcome;
        }
        for (const std::string& file : planned[i].files) {
            if (!files.insert(file).second) {
                outcome.failure = "two sprites would both be written to " + vorlim::quoted(file);
                return outcome;
            }
        }
    }
    for (const Planned& atlas : planned) {
        const std::size_t firstSheet = outcome.sheets.size();
        const std::size_t firstSprite = outcome.sprites.size();
        outcome.sprites.resize(firstSprite + atlas.data.frames.size());
        for (std::size_t k = 0; k < atlas.data.sheets.size(); ++k) {
            const std::optional<Image> sheet = loadImageFile(atlas.sheetPaths[k]);
            if (!sheet) {
                outcome.failure = "cannot read the sheet " + vorlim::quoted(atlas.sheetPaths[k]);
                return outcome;
            }
            for (std::size_t f = 0; f < atlas.data.frames.size(); ++f) {
                const AtlasFrame& frame = atlas.data.frames[f];
                if (frame.sheet != k) continue;
                const fs::path target = fs::path(folder) / atlas.files[f];
                std::error_code ignored;
                fs::create_directories(target.parent_path(), ignored);
                const std::optional<Image> sprite = cutSprite(frame, atlas.data.rotation, *sheet);
                if (!sprite) {
                    outcome.failure =
                        "the sprite " + vorlim::quoted(frame.name) + " does not fit in memory";
                    return outcome;
                }
                if (!writePngFile(*sprite, target.string())) {
                    outcome.failure = "could not write " + vorlim::quoted(target.string());
                    return outcome;
                }
                outcome.sprites[firstSprite + f] = {target.string(), frame, firstSheet + k};
            }
        }
        for (AtlasAnimation animation : atlas.data.animations) {
            for (std::size_t& frame : animation.frames) frame += firstSprite;
            outcome.animations.push_back(std::move(animation));
        }
        outcome.sheets.insert(outcome.sheets.end(), atlas.data.sheets.begin(),
                              atlas.data.sheets.end());
    }
    return outcome;
}

}  // namespace vorlim
