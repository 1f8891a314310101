#pragma once

#include "app/app_context.h"

namespace vorlim {

void newLayout(AppContext& app);
void openLayout(AppContext& app);
void saveLayout(AppContext& app);

}  // namespace vorlim
