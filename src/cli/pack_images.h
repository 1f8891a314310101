#pragma once

#include <iosfwd>

#include "cli/command_line.h"
#include "cli/progress_line.h"

namespace vorlim::cli {

// `vorlim-pack pack`: decodes each image once, packs them as the settings say and writes the
// sheets with their XML (and the layout when asked). Returns the exit status.
int packImages(const PackCommand& command, std::ostream& err, ProgressLine& progress);

}  // namespace vorlim::cli
