#pragma once

#include "document/editor.h"

namespace vorlim {

// Packs every sprite into rows, tallest first, then refreshes the views and records a snapshot.
void autoArrange(Editor& editor);

}  // namespace vorlim
