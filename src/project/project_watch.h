#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "io/file_read.h"

namespace vorlim {

// What the watched files looked like: each one's stamp, none for a missing file.
using WatchedStamps = std::vector<std::optional<FileStamp>>;

WatchedStamps stampsOf(const std::vector<std::string>& paths);

// Decides when to build again: once the watched files have changed since the last build and
// then stayed as they are for `quiet`, so that a burst of changes (an export of many files, an
// editor's save in several steps) is one build.
class RebuildTimer {
  public:
    using Clock = std::chrono::steady_clock;

    explicit RebuildTimer(Clock::duration quiet) : quiet_(quiet) {}

    // The stamps the last build started from.
    void built(WatchedStamps stamps);
    // The stamps seen at `now`; true when a build should start now.
    bool due(const WatchedStamps& seen, Clock::time_point now);

  private:
    Clock::duration quiet_;
    WatchedStamps built_;
    WatchedStamps lastSeen_;
    std::optional<Clock::time_point> lastChange_;
};

struct WatchLoop {
    // The files to watch now (the project and its images, as last read).
    std::function<std::vector<std::string>()> files;
    // One build; its failures are its own to report, and the watch goes on.
    std::function<void()> build;
    // Asked between looks; the loop ends when it says so.
    std::function<bool()> stop = [] { return false; };
    std::chrono::milliseconds poll{25};
    std::chrono::milliseconds quiet{100};
};

// Builds, then builds again whenever a watched file changes, until `stop`.
void watchAndBuild(const WatchLoop& loop);

}  // namespace vorlim
