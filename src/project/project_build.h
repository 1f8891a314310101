#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "atlas/pack_atlas.h"
#include "base/picture_memory.h"
#include "document/sprite_sources.h"
#include "project/project.h"

namespace vorlim {

struct BuildRequest {
    Project project;
    std::string folder;       // the project file's folder: its relative paths start here
    std::string projectPath;  // the project file, which no output may overwrite; empty: none
    std::optional<std::string> output;  // in place of the project's output
    bool force = false;                 // build even when the record says it is up to date
    // Outputs may lie outside `folder` (after links); a project alone cannot ask for it, since
    // its file may come from someone else. An output given as `output` may lie anywhere.
    bool allowOutside = false;
    bool inputsInside = false;  // images outside `folder` (after links) are refused
    std::uint64_t memoryBytes = defaultPictureBudget();  // as AtlasRequest's
    // Runs once the inputs are hashed, before the build reads them again (for tests of a change
    // in between).
    std::function<void()> afterHashing;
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
// same inputs made the outputs there now, and then repeats the warnings the build gave. Every
// build kind refuses, before anything is written, outputs that are one file with each other, an
// image or the project file, or that lie outside the bounds the request sets.
BuildOutcome buildProject(const BuildRequest& request, const std::string& output,
                          const AtlasProgress& progress = {});

// The first atlas's sheets that buildProject would write for the request, composed in memory:
// the same placements and pixels, nothing written or recorded and no output checked. `decode`
// reads an image file whole, markers and all, as loadImageFile does (which it is when empty);
// once `stopped` says so the work ends early, with a failure that has no message.
AtlasResult<ComposedAtlas> previewProject(const BuildRequest& request, const std::string& output,
                                          const ImageDecoder& decode,
                                          const std::function<bool()>& stopped = {});

}  // namespace vorlim
