#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

#include "export/atlas_data.h"

namespace vorlim {

// What a data template sees for one sheet, under the names free-tex-packer's templates use, so
// that theirs work unchanged:
//   rects[]   the sheet's frames: name, frame {x, y, w, h, hw, hh} (w and h upright, as the
//             sprite stands), rotated, trimmed, spriteSourceSize {x, y, w, h}, sourceSize {w, h},
//             margin {x, y, w, h}, first, last
//   config    imageName and imageFile (the sheet's PNG file name), imageWidth, imageHeight,
//             scale, format, base64Export, base64Prefix, imageData, isMultiPack,
//             relatedMultiPacks[] {name, first, last} (the other sheets' data files)
//   appInfo   displayName, version, url
// and ours:
//   rects[]   index, pivot {x, y} (0.5, 0.5 unless one is set), hasPivot, borders and padding
//             {left, top, right, bottom} or false, alias (the name it shares pixels with) or
//             false, frame.sheetW and frame.sheetH (the region as it lies in the sheet)
//   config    sheetIndex (from 0), sheetCount, premultipliedAlpha
//   sheets[]  every sheet: index, imageName, width, height, dataFile, current, first, last
//   animations[]  name, framesPerSecond, frameDuration (milliseconds), loops, first, last and
//             frames[] {name, index, duration (milliseconds), first, last}: those on this sheet
// Every key is always there (false when a frame has none), so that a name missing from a frame
// is never taken from an outer level. `extension` names the data files, for relatedMultiPacks.
nlohmann::json templateData(const AtlasData& data, std::size_t sheet, std::string_view extension);

// The same for a made-up atlas with every kind of value, which says which names a template may
// use as sections.
const nlohmann::json& templateSchema();

}  // namespace vorlim
