#include "project/project_watch.h"

#include "project/build_record.h"

namespace vorlim {

namespace {

std::vector<WatchedFile> watchedFiles(const std::vector<std::string>& paths) {
    std::vector<WatchedFile> files;
    files.reserve(paths.size());
    for (const std::string& path : paths) files.push_back({fileStamp(path), fileContentHash(path)});
    return files;
}

}  // namespace

void watchAndBuild(const WatchLoop& loop) {
    const std::unique_ptr<FileChanges> changes =
        loop.changes ? loop.changes() : noticedFileChanges();
    BasicRebuildTimer<std::vector<WatchedFile>> timer(loop.quiet);
    std::vector<std::string> files;
    std::vector<WatchedFile> built, seen;
    // When a watched folder's list last changed since the build; its files are in no stamp.
    std::optional<std::chrono::steady_clock::time_point> listChanged;
    const auto watchFolders = [&] {
        if (loop.folders) changes->watchFolders(loop.folders());
    };
    const auto build = [&] {
        // Watched and looked at before the build, so that a change made while it runs builds
        // again; a build that read a project of other files watches those from then on.
        files = loop.files();
        changes->watch(files);
        watchFolders();
        built = watchedFiles(files);
        listChanged.reset();
        loop.build();
        if (std::vector<std::string> now = loop.files(); now != files) {
            files = std::move(now);
            changes->watch(files);
            built = watchedFiles(files);
        }
        watchFolders();
        seen = built;
        timer.built(built);
    };
    build();
    bool pending = false;
    while (!loop.stop()) {
        const FileChanges::Seen changed = changes->wait(loop.poll);
        if (changed.every) {
            // Nothing named the files: their stamps alone are looked at, as a poll does.
            for (std::size_t i = 0; i < files.size(); ++i) {
                const std::optional<FileStamp> stamp = fileStamp(files[i]);
                if (stamp != seen[i].stamp) {
                    seen[i] = stamp == built[i].stamp ? built[i] : WatchedFile{stamp, {}};
                }
            }
        }
        for (const std::size_t i : changed.noticed) {
            WatchedFile& file = seen[i];
            file.stamp = fileStamp(files[i]);
            // Only a file that looks as it did needs reading to tell whether it is the same.
            file.content = file.stamp == built[i].stamp ? fileContentHash(files[i]) : std::nullopt;
        }
        const auto now = std::chrono::steady_clock::now();
        if (!changed.folders.empty()) listChanged = now;
        if (listChanged && now - *listChanged >= loop.quiet) {
            build();
            pending = false;
            continue;
        }
        // An idle watch compares nothing: only a change since the last build is timed.
        pending = pending || changed.every || !changed.noticed.empty();
        if (!pending) continue;
        if (timer.due(seen, now)) {
            build();
            pending = false;
        } else if (seen == built) {
            pending = false;
        }
    }
}

}  // namespace vorlim
