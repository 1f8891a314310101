#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_settings.h"

namespace vorlim {

// --godot-root, which the godot format needs and no other format takes: sets the sheets' folder
// as a res:// path of the Godot project there (`pngPath` is the first sheet), or says in one
// line what is wrong (sheets outside the project cannot be named by it).
std::optional<std::string> readGodotRoot(const std::vector<std::string>& given,
                                         FormatOptions& options, const std::string& pngPath);

}  // namespace vorlim
