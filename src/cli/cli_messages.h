#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "atlas/atlas_messages.h"
#include "cli/cli.h"
#include "cli/warning_log.h"

namespace vorlim::cli {

// Starts a message line on `err`.
inline std::ostream& error(std::ostream& err) {
    return err << "vorlim-pack: ";
}

// "vorlim-pack: could not write the spritesheet 'a.png': ...; no file was replaced".
inline void reportWriteFailure(std::ostream& err, std::string_view what,
                               const FileWriteFailure& failure) {
    error(err) << writeFailureMessage(what, failure) << "\n";
}

// Why --strict stops a run that has warned, before any file is written. Returns the exit status.
inline int strictFailure(std::ostream& err, const WarningLog& warnings) {
    error(err) << "--strict: " << warnings.count()
               << (warnings.count() == 1 ? " warning" : " warnings") << "; no file was written\n";
    return kExitFailure;
}

}  // namespace vorlim::cli
