#pragma once

#include <string>

namespace vorlim {

// True when the two paths name one file: the same file on disk (through symlinks and hard links,
// whatever the spelling), or, where one of them does not exist yet, the same place once every
// symlink on the way has been followed.
bool namesSameFile(const std::string& a, const std::string& b);

}  // namespace vorlim
