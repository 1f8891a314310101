#pragma once

#include <cstddef>
#include <iosfwd>
#include <map>
#include <string>
#include <string_view>

#include "cli/progress_line.h"

namespace vorlim::cli {

// Warnings shown on stderr, at most kShownWarnings of each kind: a run with a million missing
// images prints a few lines, then one line with the total.
class WarningLog {
  public:
    static constexpr std::size_t kShownWarnings = 20;

    WarningLog(std::ostream& err, ProgressLine& progress);
    // Prints the totals of the kinds that went over the limit.
    ~WarningLog();
    WarningLog(const WarningLog&) = delete;
    WarningLog& operator=(const WarningLog&) = delete;

    // `kind` names the warnings in the total's line ("images could not be read"); `text` is one
    // warning, without the program's name.
    void warn(std::string_view kind, std::string_view text);
    std::size_t count() const { return count_; }

  private:
    std::ostream& err_;
    ProgressLine& progress_;
    std::map<std::string, std::size_t, std::less<>> perKind_;
    std::size_t count_ = 0;
};

}  // namespace vorlim::cli
