#pragma once

#include <cstddef>
#include <string>

#include "export/atlas_data.h"

namespace vorlim {

// The Sparrow/Starling TextureAtlas XML of one sheet: its frames in order, CR LF line ends.
// A plain frame has name, x, y, width and height only, exactly as the editor's export writes it.
// A rotated frame adds rotated="true" and gives the region as it lies in the sheet (Starling 2
// turns it back counter-clockwise). A trimmed frame adds frameX and frameY (the negated offset of
// the region inside the source) and frameWidth and frameHeight (the source's size), in the
// sprite's own orientation. A frame with a pivot adds pivotX and pivotY, in pixels of the
// untrimmed sprite from its top-left corner, as Starling 2 binds them to the texture.
std::string starlingXml(const AtlasData& data, std::size_t sheet);

}  // namespace vorlim
