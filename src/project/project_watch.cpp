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
    const auto build = [&] {
        // Watched and looked at before the build, so that a change made while it runs builds
        // again; a build that read a project of other files watches those from then on.
        files = loop.files();
        changes->watch(files);
        built = watchedFiles(files);
        loop.build();
        if (std::vector<std::string> now = loop.files(); now != files) {
            files = std::move(now);
            changes->watch(files);
            built = watchedFiles(files);
        }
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
        // An idle watch compares nothing: only a change since the last build is timed.
        pending = pending || changed.every || !changed.noticed.empty();
        if (!pending) continue;
        if (timer.due(seen, std::chrono::steady_clock::now())) {
            build();
            pending = false;
        } else if (seen == built) {
            pending = false;
        }
    }
}

}  // namespace vorlim
