#pragma once

#include <span>
#include <string>

#include "atlas/atlas_failure.h"
#include "atlas/atlas_settings.h"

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

// The folders a run's files must lie in, after links; none: anywhere. A project from someone
// else may name any path, or hold a symlink to one.
struct FileBounds {
    std::optional<std::string> outputsIn;
    std::optional<std::string> inputsIn;
};

// Refused, naming the first output or input outside its bound, with what to do as `wording`
// speaks.
AtlasResult<void> outsideBounds(std::span<const NamedFile> outputs,
                                std::span<const NamedFile> inputs, const FileBounds& bounds,
                                SettingWording wording = SettingWording::CommandLine);

}  // namespace vorlim
