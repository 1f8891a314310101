#pragma once

#include <string>
#include <vector>

#include "project/project.h"

namespace vorlim {

// What the open document holds beyond its sprites: the settings its builds use and the
// animations. Its file is the document's (OpenFile).
struct ProjectState {
    AtlasSettings atlas;
    // Frames by sprite name; each sprite's pivot and borders are kept on its element.
    std::vector<NamedAnimation> animations;
    // Followed on disk: their files come and go as sprites.
    std::vector<ProjectFolder> folders;
    friend bool operator==(const ProjectState&, const ProjectState&) = default;
};

}  // namespace vorlim
