#pragma once

#include <vector>

#include "pack/pack.h"

namespace vorlim {

// The Layout button's rows: tallest first (stable), left to right from the border, a new row
// when the next occupied rectangle would cross the right edge minus the border; the first of a
// row never wraps. Every sprite gets a place, also below `options.sheetHeight` or beyond the
// right edge; the caller decides what fits. Padding 0, border 0 and extrude 0 give exactly the
// float arithmetic of the Layout button.
std::vector<Placement> packRows(const std::vector<PackSize>& sizes, const PackOptions& options);

}  // namespace vorlim
