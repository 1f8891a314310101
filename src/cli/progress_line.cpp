#include "cli/progress_line.h"

#include <ostream>
#include <string>

namespace vorlim::cli {

namespace {
constexpr auto kQuietStart = std::chrono::milliseconds(700);
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);
}  // namespace

ProgressLine::ProgressLine(std::ostream& stream, bool enabled)
    : stream_(stream), enabled_(enabled) {}

ProgressLine::~ProgressLine() {
    clear();
}

void ProgressLine::update(std::string_view stage, std::size_t done, std::size_t total) {
    if (!enabled_) return;
    const auto now = std::chrono::steady_clock::now();
    if (now - start_ < kQuietStart || now - lastDrawn_ < kRedrawInterval) return;
    lastDrawn_ = now;
    draw(std::string(stage) + ' ' + std::to_string(done) + '/' + std::to_string(total));
}

void ProgressLine::announce(std::string_view stage) {
    if (enabled_) draw(stage);
}

void ProgressLine::draw(std::string_view text) {
    // \x1b[K erases what a longer earlier line left behind.
    stream_ << "\rvorlim-pack: " << text << "\x1b[K" << std::flush;
    shown_ = true;
}

void ProgressLine::clear() {
    if (!shown_) return;
    stream_ << "\r\x1b[K" << std::flush;
    shown_ = false;
}

namespace {

class LineProgress final : public WorkProgress {
  public:
    LineProgress(ProgressLine& line, std::string_view stage) : line_(line), stage_(stage) {}

  private:
    void stepped() override {
        const std::lock_guard lock(mutex_);
        line_.update(stage_, done(), total());
    }

    ProgressLine& line_;
    std::string_view stage_;
    std::mutex mutex_;
};

}  // namespace

void ProgressLineWork::run(const std::string& label, const Work& work) {
    LineProgress progress(line_, stage_.empty() ? label : stage_);
    work(progress);
}

}  // namespace vorlim::cli
