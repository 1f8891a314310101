#pragma once

#include <span>
#include <string>

#include "atlas/atlas_failure.h"

namespace vorlim {

// A file a run writes or reads, with what it is ("spritesheet", "atlas XML", "image").
struct NamedFile {
    std::string path;
    std::string what;
};

// Refused, in one line, when an output is one file with another output or with one of `inputs`
// (the images or the layout the run reads): writing both would lose one.
AtlasResult<void> checkOutputsApart(std::span<const NamedFile> outputs,
                                    std::span<const NamedFile> inputs);

}  // namespace vorlim
