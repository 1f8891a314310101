#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "io/folder_scan.h"
#include "project/project.h"

namespace vorlim {

// The images a project folder holds now: every image file below it that its include and
// exclude patterns keep, in natural order ("a2" before "a10").
FolderScan scanProjectFolder(const ProjectFolder& folder);

// The images of the folders named on a command line or dropped on the window, in turn.
std::vector<FolderEntry> folderImages(const std::vector<std::string>& folders);

// The name a folder's file takes as a sprite: its path below the folder without the
// extension ("buttons/ok"), so that files of one name in two subfolders stay two sprites.
std::string folderSpriteName(const FolderEntry& entry);

// How the sprites stand against what their folders hold now.
struct FolderFollowing {
    std::vector<FolderEntry> added;  // files that no sprite shows yet, in the folders' order
    std::vector<std::size_t>
        removed;  // sprites (by index) of a folder's file that it lists no more
    std::vector<std::string> watched;  // every folder read, for a watch
    std::vector<std::string> unreadable;
};

// Compares the sprites' files with their folders' lists. A sprite belongs to a folder when its
// file lies below it and its patterns keep it, whether or not the folder brought it.
FolderFollowing followFolders(const std::vector<ProjectFolder>& folders,
                              const std::vector<std::string>& spritePaths);

// The project with its folders' images as they are now, as a build takes it: files gone are
// no longer sprites; new files that decode are appended at their size, named by
// folderSpriteName, and, when the sprites are drawn where they stand (the canvas algorithm),
// every sprite is arranged in rows as the editor's Add does.
Project withFolderImages(Project project);

}  // namespace vorlim
