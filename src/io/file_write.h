#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "io/file_write_faults.h"

namespace vorlim {

// Receives the bytes of a file being written; returns false once a write has failed.
class FileSink {
  public:
    virtual ~FileSink() = default;
    virtual bool write(const void* data, std::size_t size) = 0;
};

// Why a file could not be written: the file as the caller named it, the step that failed and
// the system's error number (0 when the content's producer failed without one).
struct FileWriteFailure {
    std::string path;
    FileWriteStep step = FileWriteStep::Create;
    int error = 0;
    // The file was being rewritten in place when it failed, so it may hold part of the new
    // content; every other failure leaves every target as it was.
    bool partlyWritten = false;
};

// The system's words for a failure's error number ("No space left on device"), or "the content
// could not be made" for a producer that failed on its own.
std::string fileWriteReason(const FileWriteFailure& failure);

// True when the file (or every file of a set) was written; otherwise says why not.
struct FileWriteResult {
    std::optional<FileWriteFailure> failure;
    explicit operator bool() const { return !failure.has_value(); }
};

// Writes a user's file safely: `produce` writes into a temporary file in the target's folder,
// which is flushed to disk and renamed over `path` only when every step succeeded. On any failure
// the temporary file is removed and an existing file at `path` is left exactly as it was.
// A set of one file: see OutputSet (output_set.h) for links, modes, locking and the in-place case.
FileWriteResult writeFileAtomically(const std::string& path,
                                    const std::function<bool(FileSink&)>& produce);
FileWriteResult writeFileAtomically(const std::string& path, std::string_view bytes);

}  // namespace vorlim
