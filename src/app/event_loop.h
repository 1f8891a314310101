#pragma once

#include "app/app_context.h"

namespace vorlim {

// Hands one event to the command that owns it; false when the program must end.
bool dispatchEvent(AppContext& app, const Event& event);

// The Delete button: removes the selected sprite and, with its last sprite, its cached image.
void deleteSelectedSprite(AppContext& app);

void toggleGrid(AppContext& app);

// The Layout button: arranges, then confirms every time.
void arrangeLayout(AppContext& app);

}  // namespace vorlim
