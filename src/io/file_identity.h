#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <string>

namespace vorlim {

// True when the two paths name one file: the same file on disk (through symlinks and hard links,
// whatever the spelling), or, where one of them does not exist yet, the same place once every
// symlink on the way has been followed.
bool namesSameFile(const std::string& a, const std::string& b);

// True when the file `path` names (or a write of it would make), every symlink on the way
// followed, lies in `folder` or below it, `folder`'s own links followed too.
bool liesInside(const std::string& path, const std::string& folder);

// An output that is one file (as namesSameFile says) with an earlier output or with an input.
struct FileClash {
    std::size_t output;
    std::size_t other;  // into the outputs or, when otherIsInput, the inputs
    bool otherIsInput = false;
};

// The first output that would overwrite an earlier output or one of the inputs; none when each
// output is a file of its own. Inputs that do not exist clash with nothing.
std::optional<FileClash> findFileClash(std::span<const std::string> outputs,
                                       std::span<const std::string> inputs);

}  // namespace vorlim
