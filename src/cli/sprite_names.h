#pragma once

#include <optional>
#include <string>
#include <vector>

#include "document/document.h"

namespace vorlim::cli {

// The deepest folder that holds every one of `paths`, each made absolute from the current folder
// and normalised by its text alone (links are not followed).
std::string commonFolder(const std::vector<std::string>& paths);

// `path` below `root`, without the file's extension, with "/" between folders
// ("art/hero/walk_01.png" below "art" -> "hero/walk_01"); none when it does not lie below root.
std::optional<std::string> pathBelow(const std::string& path, const std::string& root);

// Names the sprites by their paths below `root`, or below the deepest folder common to
// `imagePaths` when none is given; a message naming the first image outside it, or empty.
std::string nameByPaths(ElementList& elements, const std::vector<std::string>& imagePaths,
                        const std::optional<std::string>& root);

}  // namespace vorlim::cli
