#pragma once

#include <algorithm>
#include <cmath>
#include <ostream>
#include <string>
#include <string_view>

#include "atlas/atlas_messages.h"
#include "base/quoted_text.h"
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

// "vorlim-pack: wrote 'ui.png': 1024x1024, 37 sprites, 81.2 % filled".
inline void reportSheetWritten(std::ostream& err, const std::string& png, long long width,
                               long long height, std::size_t sprites, double filled) {
    const long long tenths = std::llround(std::clamp(filled, 0.0, 1.0) * 1000);
    error(err) << "wrote " << quoted(png) << ": " << width << "x" << height << ", " << sprites
               << (sprites == 1 ? " sprite, " : " sprites, ") << tenths / 10 << "." << tenths % 10
               << " % filled\n";
}

}  // namespace vorlim::cli
