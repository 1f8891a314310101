#include "io/write_paths.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace vorlim::write_detail {

namespace {

constexpr std::size_t kMaxNameBytes = 255;
constexpr std::string_view kTemporaryMark = ".vorlim-";
constexpr std::size_t kRandomChars = 6;  // mkstemp's XXXXXX
constexpr int kMaxLinks = 40;            // as the kernel follows at most
constexpr std::time_t kStaleSeconds = 60;

std::string folderPrefixOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// "." + name + suffix, with name cut so that `reserve` more bytes still fit in a file name.
std::string hiddenName(const std::string& target, std::string_view suffix, std::size_t reserve) {
    std::string name = fileNameOf(target);
    const std::size_t affix = 1 + suffix.size() + reserve;
    if (name.size() + affix > kMaxNameBytes) name.resize(kMaxNameBytes - affix);
    return "." + name + std::string(suffix);
}

bool isRandomPart(std::string_view text) {
    if (text.size() != kRandomChars) return false;
    for (char c : text) {
        const bool alnum =
            (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!alnum) return false;
    }
    return true;
}

void removeIfStale(const std::string& path, bool anyAge) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return;
    if (!anyAge && info.st_mtime > std::time(nullptr) - kStaleSeconds) return;
    const int fd = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return;
    // A live writer holds its temporary file locked.
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) ::unlink(path.c_str());
    ::close(fd);
}

}  // namespace

bool injected(FileWriteStep step) {
    const int error = ScopedFileWriteFault::injectedError(step);
    if (error == 0) return false;
    errno = error;
    return true;
}

bool isStreamTarget(mode_t mode) {
    return S_ISCHR(mode) || S_ISFIFO(mode);
}

bool isStreamTarget(const std::string& target) {
    struct stat info {};
    return ::stat(target.c_str(), &info) == 0 && isStreamTarget(info.st_mode);
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::optional<std::string> followLinks(std::string path) {
    for (int links = 0; links < kMaxLinks; ++links) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return path;
        std::string target(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1,
                           '\0');
        const ssize_t length = ::readlink(path.c_str(), target.data(), target.size());
        if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) return path;
        target.resize(static_cast<std::size_t>(length));
        path = target.front() == '/' ? target : folderPrefixOf(path) + target;
    }
    errno = ELOOP;
    return std::nullopt;
}

std::string temporaryPrefix(const std::string& target) {
    return folderPrefixOf(target) + hiddenName(target, kTemporaryMark, kRandomChars);
}

std::string lockFileName(const std::string& target) {
    return hiddenName(target, ".lock", 0);
}

void removeStaleTemporaries(const std::string& target, bool anyAge) {
    const std::string prefix = temporaryPrefix(target);
    const std::string namePrefix = fileNameOf(prefix);
    const std::string folder = folderOf(target);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = ::readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with(namePrefix) || !isRandomPart(name.substr(namePrefix.size()))) {
            continue;
        }
        removeIfStale(folderPrefixOf(prefix) + std::string(name), anyAge);
    }
    ::closedir(dir);
}

}  // namespace vorlim::write_detail
