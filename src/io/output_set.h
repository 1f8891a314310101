#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "io/file_write.h"

namespace vorlim {

// Files that belong together (a spritesheet, its data file, a layout) and are replaced together:
// every file is written to a temporary file first, and only when all of them are complete are
// they renamed over their targets. A failure before that leaves every target as it was; a rename
// that fails puts the files already renamed back (each replaced file is swapped with its
// temporary file, RENAME_EXCHANGE; where the file system cannot swap, it is simply replaced and
// cannot be put back).
//
// For each target:
// - A symlink is followed: the file it names is replaced (its temporary file lies beside it).
// - A character device or FIFO (say /dev/null) is written into as cp does, after the renames,
//   and never replaced; a folder, socket or block device there fails the set.
// - A replaced file keeps its permission bits, and its owner and group where the process may
//   set them; a new file gets the permissions any new file gets (0666 less the umask).
// - Where the folder takes no new file but the file itself is writable, the file is rewritten in
//   place after the renames: its new content is held in memory until then, the space is reserved
//   first, and every step is checked (a failure there can leave it partly written).
// - Runs that write the same target wait for each other: an advisory lock (flock) on a lock file
//   beside the target, ".NAME.lock", removed again when the set is done. Locks are taken in one
//   order, so two sets that share several targets never wait on each other.
// - Temporary files of this writer that an earlier, killed run left beside the target (same
//   prefix, older than a minute, not locked by a live writer) are removed.
namespace write_detail {
class TargetLocks;
}

// Held, until destroyed, by a run that writes `path` and then more files that belong with it
// (a build's outputs, then its record): two such runs of one path wait for each other, so that
// the files of the last one are the ones that stay, all of them. Its lock file is its own,
// ".NAME.run.lock" beside `path`, whose folder must exist.
class RunLock {
  public:
    explicit RunLock(const std::string& path);
    ~RunLock();
    RunLock(const RunLock&) = delete;
    RunLock& operator=(const RunLock&) = delete;

  private:
    std::unique_ptr<write_detail::TargetLocks> locks_;
};

// Removes what a killed run left beside each of `paths` (its temporary files and the lock files),
// waiting for a live run writing them to finish first: under their locks no writer is starting,
// so a temporary file that no writer holds is a leftover whatever its age.
void removeLeftovers(const std::vector<std::string>& paths);

class OutputSet {
  public:
    using Producer = std::function<bool(FileSink&)>;

    // Adds a file; producers run in the order the files were added, each once, during write().
    void add(std::string path, Producer produce);
    void add(std::string path, std::string bytes);
    // Adds the files of `other` after those of this set.
    void append(OutputSet&& other);

    // Writes the whole set as described above. The failure names the file as it was added.
    FileWriteResult write();

  private:
    struct Planned {
        std::string path;
        Producer produce;
    };
    std::vector<Planned> files_;
};

}  // namespace vorlim
