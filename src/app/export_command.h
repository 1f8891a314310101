#pragma once

#include <string>

#include "app/app_context.h"
#include "export/atlas_export.h"

namespace vorlim {

struct ExportMessage {
    std::string title;
    std::string text;
};

// What the user is told about an export's outcome; nothing (empty texts) for a cancelled one.
ExportMessage exportMessageFor(ExportResult result, const std::string& xmlPath);

// The line added to the success message when the sheet cuts `cutOff` of the sprites off; empty
// for none.
std::string cutOffWarning(std::size_t cutOff, std::size_t sprites, int width, int height);

// File > Export Spritesheet...: asks for the PNG path, writes the PNG and its XML, reports.
void exportSpritesheet(AppContext& app);

}  // namespace vorlim
