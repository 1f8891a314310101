#pragma once

#include <chrono>
#include <vector>

#include "pack/pack_sheets.h"

namespace vorlim {

// Best effort's search, after the sheet `found` by the strips of packSmallestSheet: sheets of
// many widths around it, each cut to a target area that a bisection lowers toward the sprites'
// own area, every width with every trial at each target; the trials turn every sprite they can
// where `turned`, none otherwise. A fixed amount of work, chosen in a fixed order, so the result
// depends neither on the threads nor on the machine's speed, unless `deadline` passes first. The
// smallest sheet found, `found` when none is smaller.
SizedPlacements tighterSheet(const std::vector<PackSize>& sizes, const PackOptions& options,
                             bool turned, const SheetLimits& limits, SizedPlacements found,
                             std::chrono::steady_clock::time_point deadline);

}  // namespace vorlim
