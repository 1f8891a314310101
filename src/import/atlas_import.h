#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/atlas_data.h"

namespace vorlim {

// A sprite written back to a file of its own.
struct ImportedSprite {
    std::string path;       // the PNG written
    AtlasFrame frame;       // as its atlas gave it
    std::size_t sheet = 0;  // counted over every atlas imported, in order
};

struct ImportOutcome {
    std::vector<ImportedSprite> sprites;  // in the atlases' order
    std::vector<AtlasSheet> sheets;       // every atlas's, in order
    std::vector<AtlasAnimation> animations;
    std::optional<std::string> failure;  // one line; then nothing was written
};

// Every sprite of the atlases cut out of its sheet, turned back upright, restored to its
// source size and written as `folder`/NAME.png (folders for '/', made as needed). Every atlas
// is read and checked before a file is written: a sprite outside its sheet, a name that cannot
// be a file or two sprites of one name refuse the whole import.
ImportOutcome importAtlases(const std::vector<std::string>& atlasPaths, const std::string& folder);

}  // namespace vorlim
