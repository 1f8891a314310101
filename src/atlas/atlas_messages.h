#pragma once

#include <string>
#include <string_view>

#include "base/quoted_text.h"
#include "io/file_read.h"
#include "io/file_write.h"

namespace vorlim {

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
inline std::string writeFailureMessage(std::string_view what, const FileWriteFailure& failure) {
    return "could not write the " + std::string(what) + " " + vorlim::quoted(failure.path) + ": " +
           fileWriteReason(failure) +
           (failure.partlyWritten ? "; it was rewritten in place and may be incomplete"
                                  : "; no file was replaced");
}

}  // namespace vorlim
