#pragma once

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

#include "atlas/pack_atlas.h"

namespace vorlim {

// When the newest of a burst of changes may start: once `quiet` has passed with no newer one,
// so that typing a value or dragging through a list starts one pack, not one per step.
class Debounce {
  public:
    using Clock = std::chrono::steady_clock;

    explicit Debounce(Clock::duration quiet) : quiet_(quiet) {}

    void changed(Clock::time_point now) {
        dueAt_ = now + quiet_;
        pending_ = true;
    }
    bool pending() const { return pending_; }
    // Pending and quiet for long enough at `now`.
    bool due(Clock::time_point now) const { return pending_ && now >= dueAt_; }
    Clock::time_point dueAt() const { return dueAt_; }
    void started() { pending_ = false; }

  private:
    Clock::duration quiet_;
    Clock::time_point dueAt_{};
    bool pending_ = false;
};

// Runs the newest pack asked for on a thread of its own, after the debounce. A newer request
// stops the one running (its `stopped` turns true) and only the newest one's result is kept,
// which `take` hands over on the caller's thread; `onReady` says, from the worker, that there
// is one.
class RepackQueue {
  public:
    using Stopped = std::function<bool()>;
    using Job = std::function<AtlasResult<ComposedAtlas>(const Stopped& stopped)>;

    RepackQueue(Debounce::Clock::duration quiet, std::function<void()> onReady);
    // Stops the running job and waits for its thread.
    ~RepackQueue();
    RepackQueue(const RepackQueue&) = delete;
    RepackQueue& operator=(const RepackQueue&) = delete;

    void submit(Job job);
    // The newest job's result once it has ended, only once.
    std::optional<AtlasResult<ComposedAtlas>> take();

  private:
    void work();

    std::mutex mutex_;
    std::condition_variable wake_;
    Debounce debounce_;
    std::function<void()> onReady_;
    Job pending_;
    std::atomic<std::uint64_t> newest_{0};  // the number of the last job submitted
    std::optional<AtlasResult<ComposedAtlas>> finished_;
    bool quit_ = false;
    std::atomic<bool> quitting_{false};
    std::thread thread_;
};

}  // namespace vorlim
