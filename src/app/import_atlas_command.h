#pragma once

#include "app/app_context.h"

namespace vorlim {

// File > Import Atlas...: the chosen atlas's sprites cut out into a folder beside it, named
// after it ("ui sprites" beside ui.json), and added to the document. A folder already there
// with files in it is left alone and nothing is imported.
void importAtlas(AppContext& app);

}  // namespace vorlim
