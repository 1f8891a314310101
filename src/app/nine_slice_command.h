#pragma once

#include "app/app_context.h"

namespace vorlim {

// Edit > 9-Slice Preview...: the selected sprite's picture stretched by its borders in a box
// the user sizes; says why when no sprite with borders is selected or its file does not read.
void previewNineSlice(AppContext& app);

}  // namespace vorlim
