#pragma once

#include <optional>
#include <string>
#include <vector>

#include "io/file_write.h"

namespace vorlim {

// A build's record beside its outputs: a hash of everything that went in and what each output
// looked like when written, so that a build whose inputs and outputs are unchanged is skipped.
struct BuildRecord {
    std::string inputHash;             // hex
    std::vector<std::string> outputs;  // as written
};

// Hash of the program's version, `settings` (the project as built) and the bytes of every
// input file in order, hashed on every worker thread; a missing file counts as missing.
std::string buildInputHash(const std::string& settings, const std::vector<std::string>& inputs);

// Where the record of a build writing `output` lies: OUTPUT.vorlim-build beside it.
std::string buildRecordPath(const std::string& output);

// Whether the record at `recordPath` says the outputs of `inputHash` are there, unchanged.
bool isUpToDate(const std::string& recordPath, const std::string& inputHash);

// Writes the record for outputs just written (their sizes and times taken now).
FileWriteResult writeBuildRecord(const std::string& recordPath, const BuildRecord& record);

}  // namespace vorlim
