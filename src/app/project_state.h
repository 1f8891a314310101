#pragma once

#include <string>

#include "project/project.h"

namespace vorlim {

// The atlas project the editor has open: its file, once opened or saved, and the settings its
// builds use.
struct ProjectState {
    std::string path;  // empty until a project is opened or saved
    AtlasSettings atlas;
    friend bool operator==(const ProjectState&, const ProjectState&) = default;
};

}  // namespace vorlim
