#pragma once

#include <string>
#include <vector>

#include "app/app_context.h"
#include "document/missing_images.h"

namespace vorlim {

// A row of the Missing Files dialog: the path and the sprites that use it
// ("art/hero.png (Hero)", "a.png (Walk 1 and 2 more)").
std::string missingFileRow(const Document& doc, const MissingImage& missing);

// File > Missing Files...: lists the sprites' missing images until the user closes it, and
// relinks the chosen one to a file, or every one found by its file name in a folder, each relink
// one undo step with its pixels read anew. With none missing it says so.
void showMissingFiles(AppContext& app);

}  // namespace vorlim
