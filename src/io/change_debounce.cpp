#include "io/change_debounce.h"

#include <utility>

namespace vorlim {

void ChangeDebounce::notice(const NoticedChanges& changes, Clock::time_point now) {
    if (changes.empty()) return;
    gathered_.files.insert(changes.files.begin(), changes.files.end());
    gathered_.folders = gathered_.folders || changes.folders;
    gathered_.every = gathered_.every || changes.every;
    last_ = now;
}

std::optional<NoticedChanges> ChangeDebounce::take(Clock::time_point now) {
    if (gathered_.empty() || now - last_ < quiet_) return std::nullopt;
    return std::exchange(gathered_, {});
}

std::optional<ChangeDebounce::Clock::duration> ChangeDebounce::untilDue(
    Clock::time_point now) const {
    if (gathered_.empty()) return std::nullopt;
    const Clock::duration waited = now - last_;
    return waited >= quiet_ ? Clock::duration::zero() : quiet_ - waited;
}

}  // namespace vorlim
