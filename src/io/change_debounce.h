#pragma once

#include <chrono>
#include <optional>
#include <set>
#include <string>

namespace vorlim {

// What a burst of change notices named: files, and whether some folder's list changed.
struct NoticedChanges {
    std::set<std::string> files;
    bool folders = false;
    bool every = false;  // nothing told which: look at every file and folder
    bool empty() const { return files.empty() && !folders && !every; }
    friend bool operator==(const NoticedChanges&, const NoticedChanges&) = default;
};

// Gathers change notices until none has come for `quiet`, so that a paint program's save in
// several steps, or a copy of many files, is acted on once, after its last step. It is handed
// the time, so that it can be tested without waiting.
class ChangeDebounce {
  public:
    using Clock = std::chrono::steady_clock;

    explicit ChangeDebounce(Clock::duration quiet) : quiet_(quiet) {}

    void notice(const NoticedChanges& changes, Clock::time_point now);
    // What was noticed, once it has been quiet for `quiet` at `now`; gathering starts afresh.
    std::optional<NoticedChanges> take(Clock::time_point now);
    // How long from `now` until take() can give something; none while nothing is gathered.
    std::optional<Clock::duration> untilDue(Clock::time_point now) const;

  private:
    Clock::duration quiet_;
    NoticedChanges gathered_;
    Clock::time_point last_{};
};

}  // namespace vorlim
