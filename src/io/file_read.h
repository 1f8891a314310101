#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vorlim {

// What stat() says of a path, enough to tell whether a file changed since it was last read.
struct FileStamp {
    std::int64_t size = -1;
    std::int64_t modifiedNanoseconds = 0;
    friend bool operator==(const FileStamp&, const FileStamp&) = default;
};

enum class PathKind { Missing, RegularFile, Directory, Other };

PathKind pathKind(const std::string& path);

// None when the path names no regular file.
std::optional<FileStamp> fileStamp(const std::string& path);

// The whole content of a regular file, or none when it cannot be opened or read in full, is not
// a regular file (FIFOs and devices are refused, so a read never blocks), or is larger than
// maxBytes.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes = std::uint64_t{1}
                                                                                << 31);

// How much of a file to read, judged from its first bytes.
struct ReadLimit {
    std::uint64_t maxFileBytes = 0;  // a larger file is refused unread; 0 refuses every file
    std::uint64_t maxReadBytes = 0;  // of a file that is not refused, no more than this is read
};
using FileSizeLimit = std::function<ReadLimit(std::span<const std::uint8_t> head)>;

// As readWholeFile, but the first headBytes (all of a shorter file) are read first and judged by
// limitFor, so that a file of the wrong kind or too large for its kind is refused unread, and
// of a file whose head says how much of it can matter only that much is read.
std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::size_t headBytes,
                                                       const FileSizeLimit& limitFor);

}  // namespace vorlim
