#pragma once

// One file of an OutputSet on its way to its target; part of the file writer.

#include <sys/stat.h>

#include <cstdint>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/file_write.h"

namespace vorlim::write_detail {

class StagedFile final : public FileSink {
  public:
    // `target` is the file that will be replaced (symlinks already followed).
    explicit StagedFile(std::string target);
    ~StagedFile() override;
    StagedFile(const StagedFile&) = delete;
    StagedFile& operator=(const StagedFile&) = delete;

    // Makes the temporary file beside the target, with the replaced file's mode and owner; or,
    // where the folder takes no new file but the target is writable, opens the target to be
    // rewritten in place at commit. A character device or FIFO is opened to be written into at
    // commit; a socket or block device is refused (EOPNOTSUPP).
    bool open();
    bool write(const void* data, std::size_t size) override;
    // Flushes, syncs and closes the temporary file.
    bool finish();

    // Puts the temporary file in the target's place. The replaced file is kept under the
    // temporary name until dropReplaced() or restore().
    bool rename();
    // Rewrites the target in place with the content held in memory.
    bool writeInPlace();
    // Undoes rename(): the earlier file goes back (or a file that did not exist goes away).
    void restore();
    void dropReplaced();

    bool inPlace() const { return inPlace_; }
    const std::string& target() const { return target_; }
    // The step that failed and its errno, after a false result.
    FileWriteStep failedStep() const { return failedStep_; }
    int failedError() const { return failedError_; }
    // True when a write through the sink failed (not the producer on its own).
    bool sinkFailed() const { return sinkFailed_; }
    // True once writeInPlace() has changed the target.
    bool touchedTarget() const { return touchedTarget_; }

  private:
    bool fail(FileWriteStep step);
    bool openStream();
    bool flush();
    bool writeAll(int fd, const std::uint8_t* bytes, std::size_t size, off_t* offset);
    void copyOwnerAndMode();
    bool closeChecked(int& fd);
    void startWriteback();
    void dropCachedReplaced();

    std::string target_;
    std::string temporary_;
    std::optional<struct stat> replaced_;  // the target before the set, when it existed
    // Drops the large replaced file's cached pages while the new content is made.
    std::jthread cacheDrop_;
    std::vector<std::uint8_t> buffer_;
    off_t staged_ = 0;       // bytes written to the temporary file
    off_t writtenBack_ = 0;  // of them, those whose writeback has been started
    int fd_ = -1;
    int inPlaceFd_ = -1;
    bool inPlace_ = false;
    bool stream_ = false;  // a device or FIFO, written into as it is
    bool created_ = false;
    bool swapped_ = false;  // the temporary name now holds the replaced file
    bool renamed_ = false;  // plain rename: the temporary name is gone
    bool sinkFailed_ = false;
    bool touchedTarget_ = false;
    FileWriteStep failedStep_ = FileWriteStep::Create;
    int failedError_ = 0;
};

}  // namespace vorlim::write_detail
