#pragma once

#include <ostream>

#include "cli/command_line.h"

namespace vorlim::cli {

// Reports each atlas on `out`, as text or JSON; a file that cannot be read is reported on `err`.
// Returns the exit status.
int inspectAtlases(const InspectCommand& command, std::ostream& out, std::ostream& err);

}  // namespace vorlim::cli
