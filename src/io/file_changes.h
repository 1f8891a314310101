#pragma once

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace vorlim {

// Tells which of a list of files may have changed, so that a watch looks only at those.
class FileChanges {
  public:
    virtual ~FileChanges() = default;
    // The files to watch from now on, in place of the earlier ones.
    virtual void watch(const std::vector<std::string>& files) = 0;
    // Folders whose entries to watch as well (a file made, removed or renamed in them), until
    // the next watch(). Where this is not kept, `every` stands for them.
    virtual void watchFolders(const std::vector<std::string>& /*folders*/) {}
    // What a wait saw: files a notice named, or `every` file when nothing tells which changed.
    struct Seen {
        std::vector<std::size_t> noticed;  // indices into the watched files
        bool every = false;
        std::vector<std::size_t> folders;  // indices into the watched folders
    };
    // Waits at most `timeout` for a change.
    virtual Seen wait(std::chrono::milliseconds timeout) = 0;
};

// The system's notices of changes in the folders that hold the files (inotify): an idle watch
// costs nothing. Where they cannot be had, or for a folder that cannot be watched, every file is
// named after each `timeout`, as a poll.
std::unique_ptr<FileChanges> noticedFileChanges();

// Every file after each timeout.
std::unique_ptr<FileChanges> polledFileChanges();

}  // namespace vorlim
