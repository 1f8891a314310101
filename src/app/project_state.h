#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "project/project.h"

namespace vorlim {

// What a project file says of a sprite beside the document's record of it.
struct SpriteExtras {
    std::optional<AtlasPivot> pivot;
    std::optional<AtlasInsets> borders;
    friend bool operator==(const SpriteExtras&, const SpriteExtras&) = default;
};

// The atlas project the editor has open: its file, once opened or saved, and the settings its
// builds use.
struct ProjectState {
    std::string path;  // empty until a project is opened or saved
    AtlasSettings atlas;
    // Kept as the file had them and written back, as no edit changes them: each sprite's pivot
    // and borders by its file and name, and the animations.
    std::map<std::pair<std::string, std::string>, SpriteExtras> spriteExtras;
    std::vector<NamedAnimation> animations;
    friend bool operator==(const ProjectState&, const ProjectState&) = default;
};

}  // namespace vorlim
