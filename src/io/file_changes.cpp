#include "io/file_changes.h"

#include <thread>

#if defined(__linux__)
#include <poll.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <utility>
#endif

namespace vorlim {

namespace {

class PolledChanges final : public FileChanges {
  public:
    void watch(const std::vector<std::string>&) override {}
    Seen wait(std::chrono::milliseconds timeout) override {
        std::this_thread::sleep_for(timeout);
        return {{}, true, {}};
    }
};

#if defined(__linux__)

constexpr std::uint32_t kNoticed = IN_CLOSE_WRITE | IN_MODIFY | IN_ATTRIB | IN_CREATE | IN_DELETE |
                                   IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_MOVE_SELF;

class InotifyChanges final : public FileChanges {
  public:
    explicit InotifyChanges(int fd) : fd_(fd) {}
    ~InotifyChanges() override { ::close(fd_); }
    InotifyChanges(const InotifyChanges&) = delete;
    InotifyChanges& operator=(const InotifyChanges&) = delete;

    void watch(const std::vector<std::string>& files) override {
        namespace fs = std::filesystem;
        for (const auto& [wd, folder] : folders_) ::inotify_rm_watch(fd_, wd);
        for (const auto& [wd, indices] : listed_) ::inotify_rm_watch(fd_, wd);
        folders_.clear();
        listed_.clear();
        byName_.clear();
        unwatched_ = false;
        std::map<std::string, int> watched;
        for (std::size_t i = 0; i < files.size(); ++i) {
            // Where a file is a link, a change of the file it names counts too.
            std::vector<fs::path> places{fs::absolute(files[i]).lexically_normal()};
            std::error_code error;
            const fs::path target = fs::weakly_canonical(places.front(), error);
            if (!error && target != places.front()) places.push_back(target);
            for (const fs::path& place : places) {
                const std::string folder = place.parent_path().string();
                auto [at, isNew] = watched.try_emplace(folder, -1);
                if (isNew) {
                    at->second = ::inotify_add_watch(fd_, folder.c_str(), kNoticed);
                    if (at->second >= 0) folders_[at->second] = folder;
                }
                if (at->second < 0) unwatched_ = true;
                byName_[{at->second, place.filename().string()}].push_back(i);
            }
        }
    }

    void watchFolders(const std::vector<std::string>& folders) override {
        for (std::size_t i = 0; i < folders.size(); ++i) {
            // A folder that holds a watched file shares its watch, which now takes every name.
            const int wd = ::inotify_add_watch(fd_, folders[i].c_str(), kNoticed);
            if (wd < 0) {
                unwatched_ = true;
                continue;
            }
            listed_[wd].push_back(i);
        }
    }

    Seen wait(std::chrono::milliseconds timeout) override {
        pollfd ready{fd_, POLLIN, 0};
        Seen seen;
        if (::poll(&ready, 1, static_cast<int>(timeout.count())) > 0) readNotices(seen);
        seen.every = unwatched_ || lost_;
        lost_ = false;
        return seen;
    }

  private:
    void readNotices(Seen& seen) {
        alignas(inotify_event) char buffer[64 * 1024];
        for (;;) {
            const ssize_t got = ::read(fd_, buffer, sizeof buffer);
            if (got <= 0) return;
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
                // Only an entry made, removed or renamed changes a folder's list.
                constexpr std::uint32_t kListChanges =
                    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO;
                if (const auto listed = listed_.find(event->wd);
                    listed != listed_.end() && (event->mask & kListChanges)) {
                    seen.folders.insert(seen.folders.end(), listed->second.begin(),
                                        listed->second.end());
                }
                // The end of a watch that watch() removed itself tells nothing.
                const bool current = folders_.count(event->wd) || listed_.count(event->wd);
                if ((event->mask & IN_IGNORED) && !current) continue;
                // A lost notice or a folder gone: nothing tells which files changed.
                if ((event->mask & (IN_Q_OVERFLOW | IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) ||
                    event->len == 0) {
                    lost_ = true;
                    continue;
                }
                const auto files = byName_.find({event->wd, std::string(event->name)});
                if (files == byName_.end()) continue;
                seen.noticed.insert(seen.noticed.end(), files->second.begin(), files->second.end());
            }
        }
    }

    int fd_;
    std::map<int, std::string> folders_;
    std::map<int, std::vector<std::size_t>> listed_;  // watchFolders' folders by their watch
    std::map<std::pair<int, std::string>, std::vector<std::size_t>> byName_;
    bool unwatched_ = false;  // a folder that could not be watched: look at every file
    bool lost_ = false;
};

#endif

}  // namespace

std::unique_ptr<FileChanges> noticedFileChanges() {
#if defined(__linux__)
    const int fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd >= 0) return std::make_unique<InotifyChanges>(fd);
#endif
    return polledFileChanges();
}

std::unique_ptr<FileChanges> polledFileChanges() {
    return std::make_unique<PolledChanges>();
}

}  // namespace vorlim
