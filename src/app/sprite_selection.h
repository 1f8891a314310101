#pragma once

#include "app/app_context.h"

namespace vorlim {

// Delete with several sprites selected: all of them go, as one edit.
void deleteSelectedSprites(AppContext& app);

}  // namespace vorlim
