#pragma once

#include "app/app_context.h"

namespace vorlim {

// File > Export Spritesheet...: asks for the PNG path, writes the PNG and its XML, reports.
void exportSpritesheet(AppContext& app);

}  // namespace vorlim
