#pragma once

#include <iosfwd>

#include "atlas/pack_atlas.h"

namespace vorlim::cli {

// One line per sheet of `atlas` on `err`: "vorlim-pack: wrote 'ui.png': 1024x1024, 37 sprites,
// 81.2 % filled". Identical sprites each count as a sprite, their shared region once.
void reportSheetsWritten(std::ostream& err, const BuiltAtlas& atlas);

}  // namespace vorlim::cli
