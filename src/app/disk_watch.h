#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "io/change_debounce.h"
#include "io/file_changes.h"

namespace vorlim {

// Watches the sprites' files and the project's folders on a thread of its own, and tells the
// window (through `wake`, from that thread) once a burst of changes has settled; the window then
// takes what changed. The thread starts with the first watch of something.
class DiskWatch {
  public:
    struct Options {
        std::function<void()> wake;
        std::function<std::unique_ptr<FileChanges>()> changes = noticedFileChanges;
        std::chrono::milliseconds quiet{150};
        std::chrono::milliseconds poll{25};  // the longest wait between looks at a new watch
    };
    explicit DiskWatch(Options options);
    ~DiskWatch();
    DiskWatch(const DiskWatch&) = delete;
    DiskWatch& operator=(const DiskWatch&) = delete;

    // What to watch from now on; nothing happens when it is what is watched already. Returns
    // once the watch is in place (the thread takes it within `poll`).
    void watch(const std::vector<std::string>& files, const std::vector<std::string>& folders);
    // What changed since the last take, once it settled; none before.
    std::optional<NoticedChanges> take();

  private:
    void run();

    Options options_;
    std::vector<std::string> files_;    // as last asked, on the window's thread
    std::vector<std::string> folders_;  // likewise

    std::mutex mutex_;
    std::condition_variable applied_;  // the thread watches what was pending
    // Handed from the window to the thread, and the thread's findings back.
    std::optional<std::pair<std::vector<std::string>, std::vector<std::string>>> pending_;
    std::optional<NoticedChanges> settled_;

    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace vorlim
