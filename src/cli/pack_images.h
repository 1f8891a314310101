#pragma once

#include <iosfwd>

#include "atlas/pack_atlas.h"
#include "cli/command_line.h"
#include "cli/progress_line.h"
#include "cli/warning_log.h"

namespace vorlim::cli {

// `vorlim-pack pack`: decodes each image once, packs them as the settings say and writes the
// sheets with their XML (and the layout when asked) as one set of files. Returns the exit
// status.
int packImages(const PackCommand& command, std::ostream& err, ProgressLine& progress,
               WarningLog& warnings);

// The steps of an atlas run shown on the progress line, the decoding run by `decoding`.
AtlasProgress progressSteps(ProgressLine& progress, LongWork& decoding, LongWork& encoding);

// Prints the warnings and the failure of an atlas run, and with `summarize` one line per sheet
// of a successful one; returns the exit status.
int reportAtlasOutcome(const AtlasOutcome& outcome, const PackSettings& settings, std::ostream& err,
                       ProgressLine& progress, WarningLog& warnings, bool summarize = false);

}  // namespace vorlim::cli
