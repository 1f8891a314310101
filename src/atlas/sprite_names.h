#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vorlim {

// The deepest folder that holds every one of `paths`, each made absolute from the current folder
// and normalised by its text alone (links are not followed).
std::string commonFolder(const std::vector<std::string>& paths);

// `path` below `root`, without the file's extension, with "/" between folders
// ("art/hero/walk_01.png" below "art" -> "hero/walk_01"); none when it does not lie below root.
std::optional<std::string> pathBelow(const std::string& path, const std::string& root);

}  // namespace vorlim
