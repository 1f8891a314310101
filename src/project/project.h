#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_settings.h"
#include "atlas/pack_atlas.h"
#include "image/png/png_writer.h"

namespace vorlim {

inline constexpr int kProjectVersion = 1;

// How a build places the sprites.
enum class AtlasAlgorithm {
    Canvas,    // where they were placed, at their sizes, as Export draws them
    Rows,      // packed anew, the Layout button's rows
    MaxRects,  // packed anew, MaxRects
};

// What a project builds: the "atlas" block of a project file. Every field's default is what
// `vorlim-pack pack` does without the option; paths are relative to the project's folder.
struct AtlasSettings {
    std::string output;  // the first sheet; empty: the project file's name in its folder
    AtlasAlgorithm algorithm = AtlasAlgorithm::Canvas;
    PackSettings pack{};  // its algorithm follows `algorithm`
    FormatOptions formats = defaultFormatOptions();
    PngOptions png = {};
    bool strict = false;
    std::vector<AtlasVariant> variants;
    friend bool operator==(const AtlasSettings&, const AtlasSettings&) = default;
};

struct ProjectSprite {
    std::string path;  // as the program opens it: the project's folder joined with the stored path
    std::string name;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool lockAspect = false;
    std::optional<AtlasPivot> pivot = {};  // as fractions of its size; the atlas's pivot when none
    std::optional<AtlasInsets> borders = {};  // 9-slice, in the pixels of its file
    std::optional<AtlasInsets> padding = {};  // of its content, likewise (a 9-patch image's)
    friend bool operator==(const ProjectSprite&, const ProjectSprite&) = default;
};

// A folder whose images are sprites of the project, listed anew at each build: files that came
// join, files that went leave.
struct ProjectFolder {
    std::string path;                  // as the program opens it, as a sprite's path
    std::vector<std::string> include;  // globMatches patterns of the path below it; none: all
    std::vector<std::string> exclude;
    friend bool operator==(const ProjectFolder&, const ProjectFolder&) = default;
};

struct Project {
    int canvasSide = 1024;
    std::vector<ProjectSprite> sprites;
    std::vector<ProjectFolder> folders;
    AtlasSettings atlas;
    std::vector<NamedAnimation> animations;  // frames by sprite name
    friend bool operator==(const Project&, const Project&) = default;
};

}  // namespace vorlim
