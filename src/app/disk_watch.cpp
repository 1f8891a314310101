#include "app/disk_watch.h"

#include <utility>

namespace vorlim {

namespace {
constexpr std::chrono::seconds kEveryLook{1};
// A watch of many folders takes a while to set up; the window does not wait longer for it.
constexpr std::chrono::milliseconds kLongestHandOver{500};
}  // namespace

DiskWatch::DiskWatch(Options options) : options_(std::move(options)) {}

DiskWatch::~DiskWatch() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
}

void DiskWatch::watch(const std::vector<std::string>& files,
                      const std::vector<std::string>& folders) {
    if (files == files_ && folders == folders_) return;
    files_ = files;
    folders_ = folders;
    std::unique_lock lock(mutex_);
    pending_.emplace(files, folders);
    if (!thread_.joinable()) thread_ = std::thread([this] { run(); });
    // A change made from now on is seen: the caller has just read what it watches.
    applied_.wait_for(lock, kLongestHandOver, [this] { return !pending_; });
}

std::optional<NoticedChanges> DiskWatch::take() {
    const std::lock_guard lock(mutex_);
    return std::exchange(settled_, std::nullopt);
}

void DiskWatch::run() {
    const std::unique_ptr<FileChanges> changes = options_.changes();
    ChangeDebounce debounce(options_.quiet);
    std::vector<std::string> files;
    std::vector<std::string> folders;
    std::optional<ChangeDebounce::Clock::time_point> lastEvery;
    while (!stop_) {
        {
            const std::lock_guard lock(mutex_);
            if (pending_) {
                std::tie(files, folders) = std::move(*pending_);
                pending_.reset();
                changes->watch(files);
                changes->watchFolders(folders);
                applied_.notify_all();
            }
        }
        const FileChanges::Seen seen = changes->wait(options_.poll);
        NoticedChanges noticed;
        for (const std::size_t i : seen.noticed) {
            if (i < files.size()) noticed.files.insert(files[i]);
        }
        noticed.folders = !seen.folders.empty();
        const auto now = ChangeDebounce::Clock::now();
        // Where nothing tells which changed, every wait says "every": looked at as a poll, at
        // most once per kEveryLook, so that the burst settles.
        if (seen.every && (!files.empty() || !folders.empty()) &&
            (!lastEvery || now - *lastEvery >= kEveryLook)) {
            noticed.every = true;
            lastEvery = now;
        }
        debounce.notice(noticed, now);
        if (auto due = debounce.take(now)) {
            {
                const std::lock_guard lock(mutex_);
                if (settled_) {
                    settled_->files.insert(due->files.begin(), due->files.end());
                    settled_->folders = settled_->folders || due->folders;
                    settled_->every = settled_->every || due->every;
                } else {
                    settled_ = std::move(*due);
                }
            }
            if (options_.wake) options_.wake();
        }
    }
}

}  // namespace vorlim
