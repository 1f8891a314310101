#pragma once

#include <functional>
#include <iosfwd>

#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "cli/warning_log.h"

namespace vorlim::cli {

// `vorlim-pack build`: reads the project file and writes its outputs, or says that they are up
// to date. With --watch it goes on building after each change until `stopWatching` says so
// (never, from the command line: Ctrl+C ends the process). Returns the exit status.
int buildProjectFile(
    const BuildCommand& command, std::ostream& out, std::ostream& err, ProgressLine& progress,
    WarningLog& warnings, const std::function<bool()>& stopWatching = [] { return false; });

}  // namespace vorlim::cli
