#include "io/target_locks.h"

#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>

#include "io/interrupt_cleanup.h"
#include "io/write_paths.h"

namespace vorlim::write_detail {

namespace {

struct LockPlace {
    std::string lockPath;  // in the target's folder, by its canonical name
    std::string target;
    std::size_t index;  // of the target in the set
};

std::optional<std::string> canonicalFolder(const std::string& target) {
    std::unique_ptr<char, decltype(&::free)> real(::realpath(folderOf(target).c_str(), nullptr),
                                                  &::free);
    if (!real) return std::nullopt;
    return std::string(real.get());
}

bool lockWaiting(int fd) {
    while (::flock(fd, LOCK_EX) != 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

bool sameFile(int fd, const std::string& path) {
    struct stat opened {
    }, named{};
    return ::fstat(fd, &opened) == 0 && ::stat(path.c_str(), &named) == 0 &&
           opened.st_dev == named.st_dev && opened.st_ino == named.st_ino;
}

bool cannotCreateThere(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

}  // namespace

TargetLocks::~TargetLocks() {
    for (const Held& lock : held_) {
        if (lock.ownsFile) {
            InterruptCleanup::remove(lock.path);
            // Removed while still held: a waiting run then finds its lock file gone and opens
            // the next one, so two runs never hold locks on two different files of one name.
            ::unlink(lock.path.c_str());
        }
        ::close(lock.fd);
    }
}

std::optional<TargetLocks::Failure> TargetLocks::take(const std::vector<std::string>& targets) {
    std::vector<LockPlace> places;
    for (std::size_t i = 0; i < targets.size(); ++i) {
        if (isStreamTarget(targets[i])) continue;
        const std::optional<std::string> folder = canonicalFolder(targets[i]);
        if (!folder) continue;
        places.push_back({*folder + (folder->ends_with('/') ? "" : "/") + lockFileName(targets[i]),
                          targets[i], i});
    }
    std::stable_sort(places.begin(), places.end(), [](const LockPlace& a, const LockPlace& b) {
        return a.lockPath < b.lockPath;
    });
    places.erase(std::unique(places.begin(), places.end(),
                             [](const LockPlace& a, const LockPlace& b) {
                                 return a.lockPath == b.lockPath;
                             }),
                 places.end());

    for (const LockPlace& place : places) {
        if (injected(FileWriteStep::Lock)) return Failure{place.index, errno};
        while (true) {
            int fd =
                ::open(place.lockPath.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0666);
            if (fd < 0) {
                if (!cannotCreateThere(errno)) break;
                // A folder that takes no lock file: the file that will be rewritten in place.
                fd = ::open(place.target.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
                if (fd < 0) break;
                if (!lockWaiting(fd)) {
                    const int error = errno;
                    ::close(fd);
                    return Failure{place.index, error};
                }
                held_.push_back({place.target, fd, false});
                break;
            }
            if (!lockWaiting(fd)) {
                const int error = errno;
                ::close(fd);
                return Failure{place.index, error};
            }
            if (sameFile(fd, place.lockPath)) {
                InterruptCleanup::add(place.lockPath);
                held_.push_back({place.lockPath, fd, true});
                break;
            }
            ::close(fd);  // its holder removed it on release: take the new one
        }
    }
    return std::nullopt;
}

}  // namespace vorlim::write_detail
