#include "document/io/file_write.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "document/io/file_write_faults.h"

namespace vorlim {

namespace {

ScopedFileWriteFault* activeFault = nullptr;

constexpr std::size_t kBufferBytes = 256 * 1024;
constexpr std::size_t kMaxNameBytes = 255;

// Fails the step when a test asked for it; sets errno like the real call would.
bool injected(FileWriteStep step) {
    const int error = ScopedFileWriteFault::injectedError(step);
    if (error == 0) return false;
    errno = error;
    return true;
}

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

std::string temporaryTemplate(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    std::string name = slash == std::string::npos ? path : path.substr(slash + 1);
    // "." + name + ".XXXXXX" must still be a valid file name when the target's name is long.
    constexpr std::size_t kAffixBytes = 8;
    if (name.size() + kAffixBytes > kMaxNameBytes) name.resize(kMaxNameBytes - kAffixBytes);
    return (slash == std::string::npos ? std::string() : path.substr(0, slash + 1)) + "." + name +
           ".XXXXXX";
}

class TemporaryFile final : public FileSink {
  public:
    explicit TemporaryFile(const std::string& target) : path_(temporaryTemplate(target)) {
        if (injected(FileWriteStep::Create)) return;
        fd_ = mkostemp(path_.data(), O_CLOEXEC);
        if (fd_ < 0) return;
        // mkstemp makes the file private; a saved file gets the permissions any new file gets.
        const mode_t mask = umask(0);
        umask(mask);
        (void)fchmod(fd_, 0666 & ~mask);
    }

    ~TemporaryFile() override {
        if (fd_ >= 0) ::close(fd_);
        if (created() && !renamed_) ::unlink(path_.c_str());
    }

    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    bool created() const { return fd_ >= 0 || closed_; }

    bool write(const void* data, std::size_t size) override {
        if (failed_) return false;
        const auto* bytes = static_cast<const std::uint8_t*>(data);
        if (buffer_.size() + size > kBufferBytes && !flush()) return false;
        if (size >= kBufferBytes) return writeAll(bytes, size);
        buffer_.insert(buffer_.end(), bytes, bytes + size);
        return true;
    }

    bool commit(const std::string& target) {
        if (failed_ || !flush()) return false;
        if (injected(FileWriteStep::Sync) || ::fsync(fd_) != 0) return false;
        const bool closeFailed = injected(FileWriteStep::Close);
        const int closeResult = ::close(fd_);
        fd_ = -1;
        closed_ = true;
        if (closeFailed || closeResult != 0) return false;
        if (injected(FileWriteStep::Rename) || std::rename(path_.c_str(), target.c_str()) != 0) {
            return false;
        }
        renamed_ = true;
        syncFolder(target);
        return true;
    }

  private:
    bool flush() {
        if (buffer_.empty()) return true;
        const bool ok = writeAll(buffer_.data(), buffer_.size());
        buffer_.clear();
        return ok;
    }

    bool writeAll(const std::uint8_t* bytes, std::size_t size) {
        while (size > 0) {
            if (injected(FileWriteStep::Write)) return fail();
            // Bounded chunks keep "the Nth write" the same whatever the caller's chunk sizes.
            const ssize_t written = ::write(fd_, bytes, std::min(size, kBufferBytes));
            if (written < 0 && errno == EINTR) continue;
            if (written <= 0) return fail();
            bytes += written;
            size -= static_cast<std::size_t>(written);
        }
        return true;
    }

    bool fail() {
        failed_ = true;
        return false;
    }

    // Makes the rename itself durable; the file is complete either way, so a failure here is
    // not the save's failure.
    static void syncFolder(const std::string& target) {
        const int dir = ::open(folderOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) return;
        (void)::fsync(dir);
        ::close(dir);
    }

    std::string path_;
    std::vector<std::uint8_t> buffer_;
    int fd_ = -1;
    bool closed_ = false;
    bool renamed_ = false;
    bool failed_ = false;
};

}  // namespace

ScopedFileWriteFault::ScopedFileWriteFault(FileWriteStep step, int nth, int error)
    : step_(step), nth_(nth), error_(error), outer_(activeFault) {
    activeFault = this;
}

ScopedFileWriteFault::~ScopedFileWriteFault() {
    activeFault = outer_;
}

int ScopedFileWriteFault::injectedError(FileWriteStep step) {
    ScopedFileWriteFault* fault = activeFault;
    if (fault == nullptr) return 0;
    const int count = ++fault->calls_[static_cast<int>(step)];
    if (step != fault->step_ || count != fault->nth_) return 0;
    fault->fired_ = true;
    return fault->error_;
}

bool writeFileAtomically(const std::string& path, const std::function<bool(FileSink&)>& produce) {
    if (path.empty() || path.back() == '/') return false;
    TemporaryFile file(path);
    if (!file.created()) return false;
    try {
        if (!produce(file)) return false;
    } catch (...) {
        // A producer that throws (out of memory, say) is a failed write like any other.
        return false;
    }
    return file.commit(path);
}

bool writeFileAtomically(const std::string& path, std::string_view bytes) {
    return writeFileAtomically(path, [bytes](FileSink& sink) {
        return bytes.empty() || sink.write(bytes.data(), bytes.size());
    });
}

}  // namespace vorlim
