#pragma once

// The advisory locks of a set of files being written; part of the file writer.

#include <optional>
#include <string>
#include <vector>

namespace vorlim::write_detail {

// Holds an flock on ".NAME.lock" beside each target until it is destroyed, then removes the
// lock files. Where a folder takes no new file, the target file itself is locked instead.
class TargetLocks {
  public:
    TargetLocks() = default;
    ~TargetLocks();
    TargetLocks(const TargetLocks&) = delete;
    TargetLocks& operator=(const TargetLocks&) = delete;

    // Waits for and takes the locks of `targets` (resolved paths), in the order of the lock
    // files' full paths so that two sets sharing targets cannot wait on each other. A target
    // whose folder cannot be found is left unlocked: writing it fails with the real reason. A
    // device or FIFO takes no lock: nothing beside it is replaced.
    // When a lock could not be taken: the index of its target and errno.
    struct Failure {
        std::size_t target;
        int error;
    };
    std::optional<Failure> take(const std::vector<std::string>& targets);

  private:
    struct Held {
        std::string path;
        int fd;
        bool ownsFile;  // a lock file of ours, removed on release
    };
    std::vector<Held> held_;
};

}  // namespace vorlim::write_detail
