#pragma once

#include "app/app_context.h"

namespace vorlim {

void rebuildSpriteList(AppContext& app);
void showProperties(AppContext& app, int index);
void onSpriteListSelect(AppContext& app);
void applyFieldEdit(AppContext& app, int field, ControlEventType type);
void onLockAspectToggle(AppContext& app);
// A pivot or border field left: the fields' values become the sprite's, one undo step; a value
// that is refused is said so and the fields show the sprite's again.
void applySliceFieldEdit(AppContext& app);

}  // namespace vorlim
