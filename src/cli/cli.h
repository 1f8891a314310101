#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "cli/command_line.h"

namespace vorlim::cli {

inline constexpr int kExitSuccess = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

// Does what `options` asks; messages go to `err`, help and version to `out`. A progress line is
// drawn on `err` during long runs only when `showProgress` is set (stderr is a terminal).
int runCommand(const Options& options, std::ostream& out, std::ostream& err, bool showProgress);

// Parses the arguments after the program name and runs them; returns the exit status.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
           bool showProgress);

}  // namespace vorlim::cli
