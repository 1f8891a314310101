#pragma once

#include "app/app_context.h"

namespace vorlim {

void rebuildSpriteList(AppContext& app);
void showProperties(AppContext& app, int index);
void onSpriteListSelect(AppContext& app);
void applyFieldEdit(AppContext& app, int field, ControlEventType type);
void onLockAspectToggle(AppContext& app);

}  // namespace vorlim
