#include "base/picture_memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>

namespace vorlim {

namespace {

thread_local PictureScope* activeScope = nullptr;

}  // namespace

std::uint64_t PictureBudget::peak() const {
    const std::lock_guard lock(mutex_);
    return peak_;
}

void PictureBudget::take(std::uint64_t bytes, bool wait) {
    std::unique_lock lock(mutex_);
    if (wait) freed_.wait(lock, [&] { return held_ == 0 || held_ + bytes <= limit_; });
    held_ += bytes;
    peak_ = std::max(peak_, held_);
}

void PictureBudget::give(std::uint64_t bytes) {
    {
        const std::lock_guard lock(mutex_);
        held_ -= bytes;
    }
    freed_.notify_all();
}

PictureScope::PictureScope(PictureBudget* budget) : budget_(budget), outer_(activeScope) {
    activeScope = this;
}

PictureScope::~PictureScope() {
    activeScope = outer_;
    if (budget_ && taken_ > 0) budget_->give(taken_);
}

void holdPictureBytes(std::uint64_t bytes) {
    PictureScope* scope = activeScope;
    if (!scope || !scope->budget_) return;
    scope->budget_->take(bytes, scope->taken_ == 0);
    scope->taken_ += bytes;
}

void notePictureShortage() {
    if (PictureScope* scope = activeScope) scope->ranOut_ = true;
}

std::uint64_t defaultPictureBudget() {
    const long pages = ::sysconf(_SC_PHYS_PAGES);
    const long pageSize = ::sysconf(_SC_PAGESIZE);
    std::uint64_t memory = pages > 0 && pageSize > 0 ? static_cast<std::uint64_t>(pages) *
                                                           static_cast<std::uint64_t>(pageSize)
                                                     : std::uint64_t{4} << 30;
    rlimit limit{};
    if (::getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        memory = std::min<std::uint64_t>(memory, limit.rlim_cur);
    }
    return memory / 2;
}

}  // namespace vorlim
