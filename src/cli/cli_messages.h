#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "cli/cli.h"
#include "cli/quoted_text.h"
#include "cli/warning_log.h"
#include "document/io/file_read.h"
#include "document/io/file_write.h"

namespace vorlim::cli {

// From this side on, writing a sheet takes long enough to announce on the progress line.
inline constexpr int kSlowPngSide = 2048;

// Starts a message line on `err`.
inline std::ostream& error(std::ostream& err) {
    return err << "vorlim-pack: ";
}

// Why a path that should be a readable file is not, or empty when it looks fine.
inline std::string_view unreadableReason(const std::string& path) {
    switch (pathKind(path)) {
        case PathKind::Missing:
            return "no such file";
        case PathKind::Directory:
            return "it is a folder";
        case PathKind::Other:
            return "not a regular file";
        case PathKind::RegularFile:
            return "";
    }
    return "";
}

// "could not write the spritesheet 'a.png': No space left on device; no file was replaced".
inline void reportWriteFailure(std::ostream& err, std::string_view what,
                               const FileWriteFailure& failure) {
    error(err) << "could not write the " << what << " " << quoted(failure.path) << ": "
               << fileWriteReason(failure)
               << (failure.partlyWritten ? "; it was rewritten in place and may be incomplete\n"
                                         : "; no file was replaced\n");
}

// Why --strict stops a run that has warned, before any file is written. Returns the exit status.
inline int strictFailure(std::ostream& err, const WarningLog& warnings) {
    error(err) << "--strict: " << warnings.count()
               << (warnings.count() == 1 ? " warning" : " warnings") << "; no file was written\n";
    return kExitFailure;
}

}  // namespace vorlim::cli
