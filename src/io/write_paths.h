#pragma once

// Helpers of the file writer's own files; not for other callers.

#include <sys/types.h>

#include <optional>
#include <string>

#include "io/file_write_faults.h"

namespace vorlim::write_detail {

// Fails the step when a test asked for it, setting errno like the real call would.
bool injected(FileWriteStep step);

// A character device or FIFO: an output there is written into as it is, never replaced, and
// takes no lock or temporary file beside it.
bool isStreamTarget(mode_t mode);
bool isStreamTarget(const std::string& target);

// "a/b/c.png" -> "a/b", "c.png" -> ".", "/c.png" -> "/".
std::string folderOf(const std::string& path);

// The file that `path` names once every symlink on the way has been followed: `path` itself
// when it is no symlink, also when it does not exist (a dangling link gives the missing file it
// names). Empty with errno ELOOP after 40 links.
std::optional<std::string> followLinks(std::string path);

// The start of this writer's temporary file names for `target`: "folder/.NAME.vorlim-", with
// NAME shortened so that the whole name (with six more characters) stays a valid file name.
std::string temporaryPrefix(const std::string& target);

// Removes temporary files for `target` that an earlier run left behind: same prefix, older than
// a minute (of any age with `anyAge`, for a caller that holds the target's lock) and not locked
// by the writer that made them.
void removeStaleTemporaries(const std::string& target, bool anyAge = false);

// The advisory lock file's name beside `target`: ".NAME.lock", NAME shortened like above.
std::string lockFileName(const std::string& target);

}  // namespace vorlim::write_detail
