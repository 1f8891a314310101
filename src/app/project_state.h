#pragma once

#include <string>
#include <vector>

#include "project/project.h"

namespace vorlim {

// The atlas project the editor has open: its file, once opened or saved, and the settings its
// builds use.
struct ProjectState {
    std::string path;  // empty until a project is opened or saved
    AtlasSettings atlas;
    // Frames by sprite name; each sprite's pivot and borders are kept on its element.
    std::vector<NamedAnimation> animations;
    friend bool operator==(const ProjectState&, const ProjectState&) = default;
};

}  // namespace vorlim
