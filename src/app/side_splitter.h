#pragma once

#include "app/app_context.h"

namespace vorlim {

// The splitter's drag widens or narrows the side panel; the release keeps the width for the
// next run.
void onSplitterEvent(AppContext& app, const Event& event);

// At start: the width kept from the last run, if any.
void restoreSidePanelWidth(AppContext& app);

}  // namespace vorlim
