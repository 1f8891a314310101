#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace vorlim::cli {

// Writes the atlases' sprites and, when asked, their project. Returns the exit status.
int importSprites(const ImportCommand& command, std::ostream& err);

}  // namespace vorlim::cli
