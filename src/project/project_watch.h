#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "io/file_changes.h"
#include "io/file_read.h"

namespace vorlim {

// What the watched files looked like: each one's stamp, none for a missing file.
using WatchedStamps = std::vector<std::optional<FileStamp>>;

// A watched file as last seen: its stamp and, while the stamp is the one it was built with, a
// hash of its content, which tells a file replaced by another of the same size and time.
struct WatchedFile {
    std::optional<FileStamp> stamp;
    std::optional<std::string> content;
    friend bool operator==(const WatchedFile&, const WatchedFile&) = default;
};

// Decides when to build again: once the watched files have changed since the last build and
// then stayed as they are for `quiet`, so that a burst of changes (an export of many files, an
// editor's save in several steps) is one build.
template <class Seen>
class BasicRebuildTimer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit BasicRebuildTimer(Clock::duration quiet) : quiet_(quiet) {}

    // What the last build started from.
    void built(Seen seen) {
        built_ = std::move(seen);
        lastSeen_ = built_;
        lastChange_.reset();
    }
    // What is seen at `now`; true when a build should start now.
    bool due(const Seen& seen, Clock::time_point now) {
        if (seen != lastSeen_) {
            lastSeen_ = seen;
            lastChange_ = now;
        }
        if (seen == built_) {
            lastChange_.reset();  // changed and changed back
            return false;
        }
        return lastChange_ && now - *lastChange_ >= quiet_;
    }

  private:
    Clock::duration quiet_;
    Seen built_;
    Seen lastSeen_;
    std::optional<Clock::time_point> lastChange_;
};

using RebuildTimer = BasicRebuildTimer<WatchedStamps>;

struct WatchLoop {
    // The files to watch now (the project and its images, as last read).
    std::function<std::vector<std::string>()> files;
    // Folders whose files coming and going builds again (a project's folders, as last read);
    // none when empty.
    std::function<std::vector<std::string>()> folders;
    // One build; its failures are its own to report, and the watch goes on.
    std::function<void()> build;
    // Asked between looks; the loop ends when it says so.
    std::function<bool()> stop = [] { return false; };
    // What tells of changes; noticedFileChanges when empty.
    std::function<std::unique_ptr<FileChanges>()> changes;
    std::chrono::milliseconds poll{25};  // the longest wait for a change between looks
    std::chrono::milliseconds quiet{100};
};

// Builds, then builds again whenever a watched file changes or a file comes to or leaves a
// watched folder, until `stop`.
void watchAndBuild(const WatchLoop& loop);

}  // namespace vorlim
