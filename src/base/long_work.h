#pragma once

#include <atomic>
#include <cstddef>
#include <functional>
#include <string>

namespace vorlim {

// What long work tells whoever waits for it, and how it learns that the user gave up. Every
// member may be called from any thread.
class WorkProgress {
  public:
    virtual ~WorkProgress() = default;

    // The work has `total` steps and none is done yet.
    void start(std::size_t total) {
        done_.store(0);
        total_.store(total);
    }
    // One more step is done.
    void step() {
        done_.fetch_add(1);
        stepped();
    }
    std::size_t done() const { return done_.load(); }
    std::size_t total() const { return total_.load(); }

    void requestCancel() { cancelRequested_.store(true); }
    // Work checks this between steps; once it is set, the work ends early and changes nothing.
    bool cancelRequested() const { return cancelRequested_.load(); }

  protected:
    // Called after every step, on the thread that made it.
    virtual void stepped() {}

  private:
    std::atomic<std::size_t> done_{0};
    std::atomic<std::size_t> total_{0};
    std::atomic<bool> cancelRequested_{false};
};

using Work = std::function<void(WorkProgress& progress)>;

// Runs work that may take long. The default runs it at once on the calling thread and never
// cancels; the editor runs it beside a progress dialog with a Cancel button.
class LongWork {
  public:
    virtual ~LongWork() = default;
    // Calls `work` once and returns when it has ended. `label` says what it does ("Adding
    // images..."). The work may run on another thread meanwhile, so it must not touch what the
    // caller's thread shows.
    virtual void run(const std::string& label, const Work& work);
};

}  // namespace vorlim
