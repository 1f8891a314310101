#include "io/output_set.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>

#include "io/interrupt_cleanup.h"
#include "io/staged_file.h"
#include "io/target_locks.h"
#include "io/write_paths.h"

namespace vorlim {

namespace {

using write_detail::StagedFile;

FileWriteResult failed(const std::string& path, FileWriteStep step, int error) {
    return {FileWriteFailure{path, step, error}};
}

FileWriteResult failed(const std::string& path, const StagedFile& file) {
    return failed(path, file.failedStep(), file.failedError());
}

// Makes the renames themselves durable; the files are complete either way, so a failure here
// is not the set's failure.
void syncFolders(const std::vector<std::unique_ptr<StagedFile>>& files) {
    std::vector<std::string> folders;
    for (const auto& file : files) folders.push_back(write_detail::folderOf(file->target()));
    std::sort(folders.begin(), folders.end());
    folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
    for (const std::string& folder : folders) {
        const int dir = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (dir < 0) continue;
        (void)::fsync(dir);
        ::close(dir);
    }
}

}  // namespace

void OutputSet::add(std::string path, Producer produce) {
    files_.push_back({std::move(path), std::move(produce)});
}

void OutputSet::add(std::string path, std::string bytes) {
    add(std::move(path), [bytes = std::move(bytes)](FileSink& sink) {
        return bytes.empty() || sink.write(bytes.data(), bytes.size());
    });
}

void OutputSet::append(OutputSet&& other) {
    for (Planned& file : other.files_) files_.push_back(std::move(file));
    other.files_.clear();
}

RunLock::RunLock(const std::string& path) : locks_(std::make_unique<write_detail::TargetLocks>()) {
    const std::string target = write_detail::followLinks(path).value_or(path);
    // A lock that cannot be taken leaves the run as it was before: unguarded, never stopped.
    (void)locks_->take({target + ".run"});
}

RunLock::~RunLock() = default;

void removeLeftovers(const std::vector<std::string>& paths) {
    std::vector<std::string> targets;
    for (const std::string& path : paths) {
        const std::optional<std::string> target = write_detail::followLinks(path);
        if (target && !write_detail::isStreamTarget(*target)) targets.push_back(*target);
    }
    write_detail::TargetLocks locks;
    if (locks.take(targets)) return;
    for (const std::string& target : targets) write_detail::removeStaleTemporaries(target, true);
}

FileWriteResult OutputSet::write() {
    std::vector<std::string> targets;
    for (const Planned& file : files_) {
        if (file.path.empty()) return failed(file.path, FileWriteStep::Create, ENOENT);
        if (file.path.back() == '/') return failed(file.path, FileWriteStep::Create, EISDIR);
        const std::optional<std::string> target = write_detail::followLinks(file.path);
        if (!target) return failed(file.path, FileWriteStep::Create, errno);
        targets.push_back(*target);
    }

    write_detail::TargetLocks locks;
    if (const auto lockFailure = locks.take(targets)) {
        return failed(files_[lockFailure->target].path, FileWriteStep::Lock, lockFailure->error);
    }
    for (const std::string& target : targets) {
        if (!write_detail::isStreamTarget(target)) write_detail::removeStaleTemporaries(target);
    }

    std::vector<std::unique_ptr<StagedFile>> staged;
    for (std::size_t i = 0; i < files_.size(); ++i) {
        staged.push_back(std::make_unique<StagedFile>(targets[i]));
        StagedFile& file = *staged.back();
        if (!file.open()) return failed(files_[i].path, file);
        bool produced = false;
        try {
            produced = files_[i].produce(file);
        } catch (const std::bad_alloc&) {
            return failed(files_[i].path, FileWriteStep::Produce, ENOMEM);
        } catch (...) {
            // A producer that throws is a failed write like any other.
            return failed(files_[i].path, FileWriteStep::Produce, 0);
        }
        if (!produced) {
            if (file.sinkFailed()) return failed(files_[i].path, file);
            return failed(files_[i].path, FileWriteStep::Produce, 0);
        }
        if (!file.finish()) return failed(files_[i].path, file);
    }

    // From the first rename to the last file in place, an interruption waits.
    const auto holdOff = InterruptCleanup::holdOff();
    // Last first: a target named twice in the set gets its first content back.
    auto restoreAll = [&] {
        for (auto file = staged.rbegin(); file != staged.rend(); ++file) (*file)->restore();
    };
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (!staged[i]->inPlace() && !staged[i]->rename()) {
            const FileWriteResult result = failed(files_[i].path, *staged[i]);
            restoreAll();
            return result;
        }
    }
    // Rewriting in place cannot be undone, so it comes after every step that can still fail
    // and be undone.
    for (std::size_t i = 0; i < staged.size(); ++i) {
        if (staged[i]->inPlace() && !staged[i]->writeInPlace()) {
            FileWriteResult result = failed(files_[i].path, *staged[i]);
            result.failure->partlyWritten = staged[i]->touchedTarget();
            restoreAll();
            return result;
        }
    }
    for (auto& file : staged) file->dropReplaced();
    syncFolders(staged);
    return {};
}

}  // namespace vorlim
