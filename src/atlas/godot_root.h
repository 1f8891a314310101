#pragma once

#include <string>
#include <vector>

#include "atlas/atlas_failure.h"
#include "atlas/atlas_settings.h"
#include "export/atlas_data.h"

namespace vorlim {

// --godot-root, which the godot format needs (and the others ignore), into `options`; refused,
// saying in one line what is wrong with it.
AtlasResult<void> readGodotRoot(const std::vector<std::string>& given, FormatOptions& options,
                                SettingWording wording = SettingWording::CommandLine);

// With the godot format and its project in `options`, the sheets' folder as the project's res://
// paths name it, into `data`: `pngPath` is the first sheet, a relative project folder is taken
// from `relativeTo` (the current folder when empty). A refusal, in one line, when the sheets lie
// outside the project, where no res:// path reaches.
AtlasResult<void> placeInGodotProject(const FormatOptions& options, const std::string& pngPath,
                                      AtlasData& data, const std::string& relativeTo = {});

}  // namespace vorlim
