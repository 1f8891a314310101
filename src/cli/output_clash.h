#pragma once

#include <iosfwd>
#include <span>
#include <string>
#include <vector>

namespace vorlim::cli {

// A file the run writes, with what it is ("spritesheet", "atlas XML", "layout").
struct NamedOutput {
    std::string path;
    std::string what;
};

// Says so on `err` when an output is one file with another output or with one of `inputs` (the
// images or the layout the run reads, each with what it is): writing both would lose one.
// True when there was such a clash.
bool reportOutputClash(std::span<const NamedOutput> outputs, std::span<const NamedOutput> inputs,
                       std::ostream& err);

}  // namespace vorlim::cli
