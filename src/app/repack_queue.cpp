#include "app/repack_queue.h"

namespace vorlim {

RepackQueue::RepackQueue(Debounce::Clock::duration quiet, std::function<void()> onReady)
    : debounce_(quiet), onReady_(std::move(onReady)), thread_([this] { work(); }) {}

RepackQueue::~RepackQueue() {
    {
        const std::lock_guard lock(mutex_);
        quit_ = true;
        quitting_ = true;
    }
    wake_.notify_one();
    thread_.join();
}

void RepackQueue::submit(Job job) {
    {
        const std::lock_guard lock(mutex_);
        pending_ = std::move(job);
        ++newest_;
        debounce_.changed(Debounce::Clock::now());
        finished_.reset();
    }
    wake_.notify_one();
}

std::optional<AtlasResult<ComposedAtlas>> RepackQueue::take() {
    const std::lock_guard lock(mutex_);
    std::optional<AtlasResult<ComposedAtlas>> result = std::move(finished_);
    finished_.reset();
    return result;
}

void RepackQueue::work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        wake_.wait(lock, [&] { return quit_ || debounce_.pending(); });
        if (quit_) return;
        if (!debounce_.due(Debounce::Clock::now())) {
            wake_.wait_until(lock, debounce_.dueAt());
            continue;
        }
        debounce_.started();
        const Job job = std::move(pending_);
        pending_ = nullptr;
        const std::uint64_t number = newest_;
        lock.unlock();
        AtlasResult<ComposedAtlas> result =
            job([this, number] { return quitting_ || newest_ != number; });
        lock.lock();
        if (quit_ || newest_ != number) continue;
        finished_ = std::move(result);
        lock.unlock();
        if (onReady_) onReady_();
        lock.lock();
    }
}

}  // namespace vorlim
