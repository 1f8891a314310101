#include "project/project_watch.h"

#include <thread>

namespace vorlim {

WatchedStamps stampsOf(const std::vector<std::string>& paths) {
    WatchedStamps stamps;
    stamps.reserve(paths.size());
    for (const std::string& path : paths) stamps.push_back(fileStamp(path));
    return stamps;
}

void RebuildTimer::built(WatchedStamps stamps) {
    built_ = std::move(stamps);
    lastSeen_ = built_;
    lastChange_.reset();
}

bool RebuildTimer::due(const WatchedStamps& seen, Clock::time_point now) {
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

void watchAndBuild(const WatchLoop& loop) {
    RebuildTimer timer(loop.quiet);
    const auto build = [&] {
        // Stamped before the build, so that a change made while it runs builds again; a build
        // that read a project of other files watches those from then on.
        const std::vector<std::string> files = loop.files();
        WatchedStamps before = stampsOf(files);
        loop.build();
        const std::vector<std::string> now = loop.files();
        timer.built(now == files ? std::move(before) : stampsOf(now));
    };
    build();
    while (!loop.stop()) {
        std::this_thread::sleep_for(loop.poll);
        if (timer.due(stampsOf(loop.files()), RebuildTimer::Clock::now())) build();
    }
}

}  // namespace vorlim
