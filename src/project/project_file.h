#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "atlas/atlas_failure.h"
#include "io/file_write.h"
#include "project/project.h"

namespace vorlim {

// A project file (.vorlim): JSON with the version, the canvas, the sprites and the atlas
// settings. Source paths and the atlas's output are stored relative to the file's folder, so a
// project moved with its art opens and builds the same.

// The file's text for a project saved in `folder` ("" for the current one); refused when a path
// or a name is not UTF-8 text, which a project file cannot hold.
AtlasResult<std::string> projectFileText(const Project& project, const std::string& folder);

// The project a file's text holds, its sprites' paths joined to `folder`; or refused, saying
// what is wrong in one line: not JSON, a newer version, an unknown key, a wrong type, a refused
// setting.
AtlasResult<Project> parseProjectText(std::string_view text, const std::string& folder);

// Fails when the file cannot be read; refused as its text is.
AtlasResult<Project> readProjectFile(const std::string& path);

// True when `path` names a project file by its extension (".vorlim", any case).
bool isProjectPath(std::string_view path);

// The folder a project file's relative paths start from: the one that holds it.
std::string projectFolder(const std::string& path);

}  // namespace vorlim
