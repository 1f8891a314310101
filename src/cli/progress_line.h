#pragma once

#include <chrono>
#include <cstddef>
#include <iosfwd>
#include <mutex>
#include <string>
#include <string_view>

#include "base/long_work.h"

namespace vorlim::cli {

// One self-overwriting status line on a terminal. It appears only once a run has lasted a
// while, so quick runs print nothing, and it is redrawn a few times a second at most.
class ProgressLine {
  public:
    ProgressLine(std::ostream& stream, bool enabled);
    ~ProgressLine();
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    void update(std::string_view stage, std::size_t done, std::size_t total);
    // A stage known to take long by itself, shown at once (still only on a terminal).
    void announce(std::string_view stage);
    // Wipes the line so that the next message starts on a clean one.
    void clear();

  private:
    void draw(std::string_view text);

    std::ostream& stream_;
    bool enabled_;
    bool shown_ = false;
    std::chrono::steady_clock::time_point start_ = std::chrono::steady_clock::now();
    std::chrono::steady_clock::time_point lastDrawn_{};
};

// Long work whose steps update a progress line under `stage` (or, when it is empty, the label
// the work is run under), from whichever thread makes them.
class ProgressLineWork final : public LongWork {
  public:
    ProgressLineWork(ProgressLine& line, std::string stage)
        : line_(line), stage_(std::move(stage)) {}
    void run(const std::string& label, const Work& work) override;

  private:
    ProgressLine& line_;
    std::string stage_;
};

}  // namespace vorlim::cli
