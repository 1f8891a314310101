#include "cli/sheet_summary.h"

#include <algorithm>
#include <vector>

#include "cli/cli_messages.h"

namespace vorlim::cli {

void reportSheetsWritten(std::ostream& err, const BuiltAtlas& atlas) {
    const std::vector<AtlasSheet>& sheets = atlas.data.sheets;
    std::vector<std::size_t> sprites(sheets.size(), 0);
    std::vector<double> covered(sheets.size(), 0);
    for (const AtlasFrame& frame : atlas.data.frames) {
        if (frame.sheet >= sheets.size()) continue;
        ++sprites[frame.sheet];
        if (frame.aliasOf) continue;
        const AtlasSheet& sheet = sheets[frame.sheet];
        const long long across =
            std::min(frame.x + frame.width, sheet.width) - std::max(frame.x, 0LL);
        const long long down =
            std::min(frame.y + frame.height, sheet.height) - std::max(frame.y, 0LL);
        if (across > 0 && down > 0) covered[frame.sheet] += double(across) * double(down);
    }
    for (std::size_t k = 0; k < sheets.size() && k < atlas.sheetPaths.size(); ++k) {
        const double area = double(sheets[k].width) * double(sheets[k].height);
        reportSheetWritten(err, atlas.sheetPaths[k], sheets[k].width, sheets[k].height, sprites[k],
                           area > 0 ? covered[k] / area : 0);
    }
}

}  // namespace vorlim::cli
