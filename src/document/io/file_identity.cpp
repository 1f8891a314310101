/*
 * Decides whether two paths mean the same file, first by device and inode and, when either stat
 * fails, by comparing the resolved places where the files would be.
 */
#include "document/io/file_identity.h"

#include <sys/stat.h>

#include <filesystem>
#include <system_error>

#include "document/io/write_paths.h"

namespace vorlim {

namespace {

// Where writing `path` would put the file.
std::filesystem::path placeOf(const std::string& path) {
    const std::string followed = write_detail::followLinks(path).value_or(path);
    std::error_code error;
    std::filesystem::path place =
        std::filesystem::weakly_canonical(std::filesystem::absolute(followed, error), error);
    return error ? std::filesystem::path(followed).lexically_normal() : place;
}

}  // namespace

bool namesSameFile(const std::string& a, const std::string& b) {
    struct stat first {
    }, second{};
    if (::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0) {
        // Inode numbers are unique only within one device, so both fields must match.
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return placeOf(a) == placeOf(b);
}

}  // namespace vorlim
