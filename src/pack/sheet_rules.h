#pragma once

#include <cstdint>
#include <vector>

#include "pack/pack_sheets.h"

namespace vorlim {

// The size rules of SheetLimits, shared by the choice of a sheet size and its search.

int smallestPowerOfTwoAtLeast(int n);

// The longest side a sheet may have under the limits.
int largestSide(const SheetLimits& limits);

std::int64_t area(const SheetSize& s);

// A sheet at least `size` under the size rules: powers of two, square.
SheetSize underRules(SheetSize size, const SheetLimits& limits);

// The sheet that the placed occupied rectangles and the border need, under the size rules.
SheetSize sheetFor(const std::vector<PackSize>& sizes, const std::vector<Placement>& placements,
                   const PackOptions& options, const SheetLimits& limits);

}  // namespace vorlim
