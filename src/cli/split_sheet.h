#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace vorlim::cli {

// Writes the cells of the grid sheet. Returns the exit status.
int splitSheet(const SplitCommand& command, std::ostream& err);

}  // namespace vorlim::cli
