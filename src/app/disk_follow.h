#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/disk_watch.h"
#include "project/project.h"

namespace vorlim {

struct AppContext;

// What the editor keeps to follow its files on disk: the watch and the folders below the
// project's folders as last read; only disk_follow.cpp reaches it.
class DiskFollow {
  private:
    friend struct DiskFollowAccess;
    struct State {
        std::unique_ptr<DiskWatch> watch;      // made at the first watch
        std::vector<ProjectFolder> listedFor;  // the project's folders that `tree` was read for
        std::vector<std::string> tree;         // they and every folder below them
    };
    State state_;
};

// File > Add Folder...: a folder chosen and added as addFolderPaths does.
void addFolder(AppContext& app);

// Each folder becomes one of the project's folders (once) and its images are added, in natural
// order, as one step to undo; from then on the editor follows it.
void addFolderPaths(AppContext& app, const std::vector<std::string>& folders);

// Brings the sprites in step with what the project's folders hold now: files that came are added
// (named by their path below the folder), sprites of files that went are removed, as one step to
// undo, told in the status bar. False when nothing changed.
bool followProjectFolders(AppContext& app);

// What the watch saw, once settled: sprites' images changed on disk are read again (the canvas
// and the list show the new picture), and the folders are followed when their lists changed.
void followDisk(AppContext& app);

// Hands the watch the sprites' files and the folders as they now stand; cheap when unchanged.
void refreshDiskWatch(AppContext& app);

}  // namespace vorlim
