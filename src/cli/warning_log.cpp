#include "cli/warning_log.h"

#include <ostream>

namespace vorlim::cli {

WarningLog::WarningLog(std::ostream& err, ProgressLine& progress)
    : err_(err), progress_(progress) {}

WarningLog::~WarningLog() {
    for (const auto& [kind, count] : perKind_) {
        if (count <= kShownWarnings) continue;
        progress_.clear();
        err_ << "vorlim-pack: warning: " << count << " " << kind << " in all; the first "
             << kShownWarnings << " are shown above\n";
    }
}

void WarningLog::warn(std::string_view kind, std::string_view text) {
    ++count_;
    auto found = perKind_.find(kind);
    if (found == perKind_.end()) found = perKind_.emplace(std::string(kind), 0).first;
    if (++found->second > kShownWarnings) return;
    progress_.clear();
    err_ << "vorlim-pack: warning: " << text << "\n";
}

}  // namespace vorlim::cli
