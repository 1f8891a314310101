#pragma once

#include <ostream>
#include <string>
#include <string_view>

#include "document/io/file_read.h"

namespace vorlim::cli {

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

}  // namespace vorlim::cli
