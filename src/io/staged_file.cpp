#include "io/staged_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <new>
#include <string>
#include <system_error>

#include "io/interrupt_cleanup.h"
#include "io/write_paths.h"

namespace vorlim::write_detail {

namespace {

constexpr std::size_t kBufferBytes = 256 * 1024;
// A large file's writeback starts every this many bytes, so that the sync at its end waits only
// for the last of them.
constexpr off_t kWritebackBytes = 4 << 20;
// A replaced file at least this large has its cached pages dropped ahead of its removal.
constexpr off_t kDropCacheBytes = 4 << 20;

bool cannotCreateThere(int error) {
    return error == EACCES || error == EPERM || error == EROFS;
}

// The process's umask, read without changing it: umask() reads it only by setting it, which
// would race with files that other threads create meanwhile.
mode_t currentUmask() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("Umask:")) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8));
        }
    }
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return mask;
}

// The file system has no such call: go on without it.
bool unsupported(int error) {
    return error == EINVAL || error == ENOSYS || error == EOPNOTSUPP || error == ENOTSUP;
}

}  // namespace

StagedFile::StagedFile(std::string target) : target_(std::move(target)) {}

StagedFile::~StagedFile() {
    if (fd_ >= 0) ::close(fd_);
    if (inPlaceFd_ >= 0) ::close(inPlaceFd_);
    if (created_ && !renamed_) {
        ::unlink(temporary_.c_str());
        InterruptCleanup::remove(temporary_);
    }
}

bool StagedFile::fail(FileWriteStep step) {
    failedStep_ = step;
    failedError_ = errno;
    return false;
}

bool StagedFile::open() {
    struct stat info {};
    if (::stat(target_.c_str(), &info) == 0) {
        if (S_ISDIR(info.st_mode)) {
            errno = EISDIR;
            return fail(FileWriteStep::Create);
        }
        if (isStreamTarget(info.st_mode)) return openStream();
        if (!S_ISREG(info.st_mode)) {
            // A socket or a block device: neither swapped out nor written into.
            errno = EOPNOTSUPP;
            return fail(FileWriteStep::Create);
        }
        replaced_ = info;
        dropCachedReplaced();
    }
    temporary_ = temporaryPrefix(target_) + "XXXXXX";
    {
        // Registered as it is made, so an interruption cannot miss it.
        const auto holdOff = InterruptCleanup::holdOff();
        if (!injected(FileWriteStep::Create)) fd_ = ::mkostemp(temporary_.data(), O_CLOEXEC);
        if (fd_ >= 0) {
            created_ = true;
            InterruptCleanup::add(temporary_);
        }
    }
    if (fd_ < 0) {
        const int error = errno;
        if (replaced_ && S_ISREG(replaced_->st_mode) && cannotCreateThere(error)) {
            inPlaceFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
            inPlace_ = inPlaceFd_ >= 0;
            if (inPlace_) return true;
        }
        errno = error;
        return fail(FileWriteStep::Create);
    }
    // Marks the file as a live writer's, so that no other run takes it for a stale one.
    (void)::flock(fd_, LOCK_EX | LOCK_NB);
    copyOwnerAndMode();
    return true;
}

bool StagedFile::openStream() {
    // As cp does: a FIFO's open waits for its reader.
    if (!injected(FileWriteStep::Create)) {
        inPlaceFd_ = ::open(target_.c_str(), O_WRONLY | O_CLOEXEC | O_NOCTTY);
    }
    if (inPlaceFd_ < 0) return fail(FileWriteStep::Create);
    inPlace_ = true;
    stream_ = true;
    return true;
}

void StagedFile::copyOwnerAndMode() {
    if (!replaced_) {
        // mkstemp makes the file private; a new file gets the permissions any new file gets.
        (void)::fchmod(fd_, 0666 & ~currentUmask());
        return;
    }
    mode_t mode = replaced_->st_mode & 07777;
    const uid_t owner = replaced_->st_uid;
    const gid_t group = replaced_->st_gid;
    struct stat made {};
    if (::fstat(fd_, &made) == 0 && (made.st_uid != owner || made.st_gid != group)) {
        // The owner may only be kept by root; the group by any member of it.
        if (::fchown(fd_, owner, group) != 0) (void)::fchown(fd_, static_cast<uid_t>(-1), group);
        if (::fstat(fd_, &made) != 0) made = {};
    }
    // Never hand out set-id bits under an owner or group the file did not have.
    if (made.st_uid != owner) mode &= ~static_cast<mode_t>(S_ISUID);
    if (made.st_gid != group) mode &= ~static_cast<mode_t>(S_ISGID);
    (void)::fchmod(fd_, mode);
}

bool StagedFile::write(const void* data, std::size_t size) {
    if (sinkFailed_) return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    if (inPlace()) {
        try {
            buffer_.insert(buffer_.end(), bytes, bytes + size);
        } catch (const std::bad_alloc&) {
            errno = ENOMEM;
            sinkFailed_ = true;
            return fail(FileWriteStep::Write);
        }
        return true;
    }
    if (buffer_.size() + size > kBufferBytes && !flush()) return false;
    if (size >= kBufferBytes) return writeAll(fd_, bytes, size, nullptr);
    buffer_.insert(buffer_.end(), bytes, bytes + size);
    return true;
}

bool StagedFile::flush() {
    if (buffer_.empty()) return true;
    const bool ok = writeAll(fd_, buffer_.data(), buffer_.size(), nullptr);
    buffer_.clear();
    return ok;
}

// Removing a file frees its cached pages on the spot, which for a sheet of tens of MiB takes
// milliseconds at the very end of the set. The file is only ever replaced, never read again, so
// its pages go now, on a thread of their own; should the set fail, it is merely read from disk.
void StagedFile::dropCachedReplaced() {
    if (replaced_->st_size < kDropCacheBytes) return;
    const auto drop = [path = target_, replaced = *replaced_] {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
        if (fd < 0) return;
        struct stat info {};
        if (::fstat(fd, &info) == 0 && info.st_dev == replaced.st_dev &&
            info.st_ino == replaced.st_ino) {
            (void)::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
        }
        ::close(fd);
    };
    try {
        cacheDrop_ = std::jthread(drop);
    } catch (const std::system_error&) {
        // No thread to spare: the pages go with the file, as they would anyway.
    }
}

void StagedFile::startWriteback() {
    if (staged_ - writtenBack_ < kWritebackBytes) return;
    // Only a hint: the sync at the end still checks that every byte reached the disk.
    (void)::sync_file_range(fd_, writtenBack_, staged_ - writtenBack_, SYNC_FILE_RANGE_WRITE);
    writtenBack_ = staged_;
}

bool StagedFile::writeAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t* offset) {
    while (size > 0) {
        // Bounded chunks keep "the Nth write" the same whatever the caller's chunk sizes.
        const std::size_t chunk = std::min(size, kBufferBytes);
        ssize_t written = -1;
        if (!injected(FileWriteStep::Write)) {
            written = offset ? ::pwrite(fd, bytes, chunk, *offset) : ::write(fd, bytes, chunk);
        }
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) {
            if (written == 0) errno = EIO;
            sinkFailed_ = true;
            return fail(FileWriteStep::Write);
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
        if (offset) *offset += written;
        if (fd == fd_ && !offset) {
            staged_ += written;
            startWriteback();
        }
    }
    return true;
}

bool StagedFile::finish() {
    if (inPlace()) return true;
    if (sinkFailed_ || !flush()) return false;
    if (injected(FileWriteStep::Sync) || ::fsync(fd_) != 0) return fail(FileWriteStep::Sync);
    return closeChecked(fd_);
}

bool StagedFile::closeChecked(int& fd) {
    const bool injectedFailure = injected(FileWriteStep::Close);
    const int injectedError = errno;
    const int result = ::close(fd);
    fd = -1;
    if (injectedFailure) errno = injectedError;
    return (injectedFailure || result != 0) ? fail(FileWriteStep::Close) : true;
}

bool StagedFile::rename() {
    if (injected(FileWriteStep::Rename)) return fail(FileWriteStep::Rename);
    if (replaced_) {
        // Swapped, not replaced: the earlier file stays under the temporary name until the
        // whole set is in place, so a later failure can put it back.
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
            0) {
            swapped_ = true;
            return true;
        }
        if (!unsupported(errno) && errno != ENOENT) return fail(FileWriteStep::Rename);
    }
    if (::rename(temporary_.c_str(), target_.c_str()) != 0) return fail(FileWriteStep::Rename);
    renamed_ = true;
    InterruptCleanup::remove(temporary_);
    return true;
}

void StagedFile::restore() {
    if (swapped_) {
        if (::renameat2(AT_FDCWD, temporary_.c_str(), AT_FDCWD, target_.c_str(), RENAME_EXCHANGE) ==
            0) {
            swapped_ = false;
        }
    } else if (renamed_ && !replaced_) {
        ::unlink(target_.c_str());
    }
}

void StagedFile::dropReplaced() {
    if (!swapped_) return;
    if (cacheDrop_.joinable()) cacheDrop_.join();
    ::unlink(temporary_.c_str());
    InterruptCleanup::remove(temporary_);
    swapped_ = false;
    renamed_ = true;
}

bool StagedFile::writeInPlace() {
    if (stream_) {
        touchedTarget_ = true;
        if (!writeAll(inPlaceFd_, buffer_.data(), buffer_.size(), nullptr)) return false;
        return closeChecked(inPlaceFd_);
    }
    const auto size = static_cast<off_t>(buffer_.size());
    // Reserved first, so that a full disk fails before the file's old content is touched.
    if (size > 0 && ::fallocate(inPlaceFd_, FALLOC_FL_KEEP_SIZE, 0, size) != 0 &&
        !unsupported(errno)) {
        return fail(FileWriteStep::Write);
    }
    off_t offset = 0;
    touchedTarget_ = true;
    if (!writeAll(inPlaceFd_, buffer_.data(), buffer_.size(), &offset)) return false;
    struct stat written {};
    if (::ftruncate(inPlaceFd_, size) != 0) return fail(FileWriteStep::Write);
    if (::fstat(inPlaceFd_, &written) != 0 || written.st_size != size) {
        errno = EIO;
        return fail(FileWriteStep::Write);
    }
    if (injected(FileWriteStep::Sync) || ::fsync(inPlaceFd_) != 0) {
        return fail(FileWriteStep::Sync);
    }
    return closeChecked(inPlaceFd_);
}

}  // namespace vorlim::write_detail
