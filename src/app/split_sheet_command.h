#pragma once

#include "app/app_context.h"

namespace vorlim {

// File > Split Grid Sheet...: the chosen sheet cut as its dialog says into cells, written as
// files in a folder (by default "hero cells" beside hero.png) and, unless the dialog says
// otherwise, added to the document as sprites, with an animation of each row when asked, in
// one undo step. A folder already there with files in it is left alone and nothing is split.
void splitGridSheet(AppContext& app);

}  // namespace vorlim
