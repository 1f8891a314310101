#include "io/file_read.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>

#include "base/picture_memory.h"

namespace vorlim {

PathKind pathKind(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0) return PathKind::Missing;
    if (S_ISREG(st.st_mode)) return PathKind::RegularFile;
    if (S_ISDIR(st.st_mode)) return PathKind::Directory;
    return PathKind::Other;
}

std::optional<FileStamp> fileStamp(const std::string& path) {
    struct stat st {};
    if (path.empty() || ::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    return FileStamp{
        static_cast<std::int64_t>(st.st_size),
        static_cast<std::int64_t>(st.st_mtim.tv_sec) * 1'000'000'000 + st.st_mtim.tv_nsec};
}

namespace {

// Reads until `count` bytes are in or the file ends early.
bool readFully(int fd, std::uint8_t* out, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::read(fd, out + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

std::optional<std::vector<std::uint8_t>> readOpenFile(int fd, std::size_t headBytes,
                                                      const FileSizeLimit& limitFor) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
    const auto fileSize = static_cast<std::uint64_t>(st.st_size);
    std::vector<std::uint8_t> head(
        static_cast<std::size_t>(std::min<std::uint64_t>(headBytes, fileSize)));
    if (!readFully(fd, head.data(), head.size())) return std::nullopt;
    const ReadLimit limit = limitFor(head);
    if (fileSize > limit.maxFileBytes) return std::nullopt;
    const std::uint64_t size =
        std::max<std::uint64_t>(head.size(), std::min(fileSize, limit.maxReadBytes));
    try {
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
        std::copy(head.begin(), head.end(), bytes.begin());
        if (!readFully(fd, bytes.data() + head.size(), bytes.size() - head.size()))
            return std::nullopt;
        return bytes;
    } catch (const std::bad_alloc&) {
        notePictureShortage();
        return std::nullopt;
    }
}

}  // namespace

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::size_t headBytes,
                                                       const FileSizeLimit& limitFor) {
    if (path.empty()) return std::nullopt;
    // O_NONBLOCK keeps a FIFO from blocking the open; it is then refused as not regular.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> result = readOpenFile(fd, headBytes, limitFor);
    ::close(fd);
    return result;
}

std::optional<std::vector<std::uint8_t>> readWholeFile(const std::string& path,
                                                       std::uint64_t maxBytes) {
    return readWholeFile(path, 0, [maxBytes](std::span<const std::uint8_t>) {
        return ReadLimit{maxBytes, maxBytes};
    });
}

}  // namespace vorlim
