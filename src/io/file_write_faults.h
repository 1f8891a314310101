#pragma once

#include <cerrno>

namespace vorlim {

// The low-level steps of writing a file (or a set of files), each of which can be made to fail
// in a test.
enum class FileWriteStep {
    Create,  // making the temporary file beside the target
    Write,   // one write() of at most 256 KiB (a produce callback's small writes are gathered)
    Sync,    // fsync of the temporary file
    Close,
    Rename,   // moving the temporary file over the target
    Lock,     // taking the advisory lock beside the target
    Produce,  // the caller's producer failed without a failed write (out of memory, say)
};
inline constexpr int kFileWriteStepCount = 7;

// While it lives, the `nth` call (counting from 1) of `step` made by the file writer fails
// with `error`, as if the system call had returned it; later calls succeed again. One at a time:
// a nested fault replaces the outer one until it ends. For tests only; single-threaded.
//
//     ScopedFileWriteFault diskFull(FileWriteStep::Write, 2, ENOSPC);  // second write fails
//     ScopedFileWriteFault noRename(FileWriteStep::Rename);            // rename fails with EIO
class ScopedFileWriteFault {
  public:
    explicit ScopedFileWriteFault(FileWriteStep step, int nth = 1, int error = EIO);
    ~ScopedFileWriteFault();
    ScopedFileWriteFault(const ScopedFileWriteFault&) = delete;
    ScopedFileWriteFault& operator=(const ScopedFileWriteFault&) = delete;

    // True once the fault has fired.
    bool fired() const { return fired_; }
    // How often `step` was attempted while this fault was active (the failing call included).
    int calls(FileWriteStep step) const { return calls_[static_cast<int>(step)]; }

    // Called by the file writer before each step: the error to fail it with, or 0.
    static int injectedError(FileWriteStep step);

  private:
    FileWriteStep step_;
    int nth_;
    int error_;
    bool fired_ = false;
    int calls_[kFileWriteStepCount] = {};
    ScopedFileWriteFault* outer_;
};

}  // namespace vorlim
