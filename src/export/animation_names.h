#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/name_patterns.h"
#include "export/atlas_data.h"

namespace vorlim {

// What a sprite's name says about the animation it is a frame of.
struct FrameName {
    std::string_view base;    // the animation's name
    std::string_view number;  // the frame's number, as written
};

// A name ending in a number is a frame of the animation named by what comes before it, without
// one "_", "-" or "/" just before the number: "run_01", "run-01", "run01" and "run/01" are frames
// of "run", "hero/walk_3" of "hero/walk". None when nothing comes before the number or the name
// does not end in one.
std::optional<FrameName> frameNameOf(std::string_view name);

// The animations the names make: every base that at least two names are frames of, its frames in
// natural order of their numbers, the animations in natural order of their names. Frames are
// indices into `names`.
std::vector<AtlasAnimation> animationsFromNames(const std::vector<std::string>& names);

}  // namespace vorlim
