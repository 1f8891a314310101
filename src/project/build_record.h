#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "io/file_write.h"

namespace vorlim {

// A build's record beside its outputs: a hash of everything that went in, what each output
// looked like when written and the warnings the build gave, so that a build whose inputs and
// outputs are unchanged is skipped and says again what was wrong.
struct BuildRecord {
    std::string inputHash;             // hex
    std::vector<std::string> outputs;  // as written
    std::vector<AtlasWarning> warnings;
};

// The hash of a file's bytes, read in pieces (so of any size), as hex; none when it cannot be
// read.
std::optional<std::string> fileContentHash(const std::string& path);

// The hash of bytes read, as fileContentHash gives it for a file of these bytes.
std::string bytesHash(std::span<const std::uint8_t> bytes);

// The hash of each input file, on every worker thread.
std::vector<std::optional<std::string>> inputFileHashes(const std::vector<std::string>& inputs);

// Hash of the program's version, `settings` (the project as built) and every input file in
// order, each by its hash in `files` (none: missing).
std::string buildInputHash(const std::string& settings, const std::vector<std::string>& inputs,
                           const std::vector<std::optional<std::string>>& files);

// Where the record of a build writing `output` lies: OUTPUT.vorlim-build beside it.
std::string buildRecordPath(const std::string& output);

// The record at `recordPath` when it says that the outputs of `inputHash` are there, unchanged,
// and `expected` (the outputs the project names, whatever the record lists) among them; none
// when it does not, or is damaged or not a record, which the build then replaces.
std::optional<BuildRecord> upToDateRecord(const std::string& recordPath,
                                          const std::string& inputHash,
                                          const std::vector<std::string>& expected);

// Writes the record for outputs just written (their sizes and times taken now).
FileWriteResult writeBuildRecord(const std::string& recordPath, const BuildRecord& record);

}  // namespace vorlim
