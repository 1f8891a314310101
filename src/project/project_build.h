#pragma once

#include <optional>
#include <string>

#include "atlas/pack_atlas.h"
#include "project/project.h"

namespace vorlim {

struct BuildRequest {
    Project project;
    std::string folder;                 // the project file's folder: its relative paths start here
    std::optional<std::string> output;  // in place of the project's output
    bool force = false;                 // build even when the record says it is up to date
};

struct BuildOutcome {
    AtlasOutcome atlas;
    bool upToDate = false;  // nothing was built: the record says the outputs are current
    std::string output;     // the first sheet's path as the request named it
};

// The output a build of the request writes: -o, else the project's own, joined to its folder,
// else the project's name in its folder (`projectName`, without extension).
std::string buildOutput(const BuildRequest& request, const std::string& projectName);

// Builds the project's outputs, every sheet, data file and variant as one set of files, and
// then records the hash of what went in beside them; skips the build when that record says the
// same inputs made the outputs there now.
BuildOutcome buildProject(const BuildRequest& request, const std::string& output,
                          const AtlasProgress& progress = {});

}  // namespace vorlim
