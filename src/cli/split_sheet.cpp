#include "cli/split_sheet.h"

#include <filesystem>
#include <system_error>

#include "base/quoted_text.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "document/image_import.h"
#include "image/codecs/image_codecs.h"
#include "image/png/png_writer.h"

namespace vorlim::cli {

int splitSheet(const SplitCommand& command, std::ostream& err) {
    const std::optional<Image> sheet = loadImageFile(command.sheetPath);
    if (!sheet) {
        error(err) << "cannot read the sheet " << quoted(command.sheetPath) << "\n";
        return kExitFailure;
    }
    auto cells = gridCells(sheet->width, sheet->height, command.grid,
                           fileNameWithoutExtension(command.sheetPath));
    if (const auto* refusal = std::get_if<std::string>(&cells)) {
        error(err) << *refusal << "\n";
        return kExitFailure;
    }
    std::error_code ignored;
    std::filesystem::create_directories(command.folder, ignored);
    for (const GridCell& cell : std::get<std::vector<GridCell>>(cells)) {
        if (command.grid.skipEmpty && !cellHasPixels(*sheet, cell)) continue;
        const std::optional<Image> picture = cellPicture(*sheet, cell);
        const std::string path =
            (std::filesystem::path(command.folder) / (cell.name + ".png")).string();
        if (!picture || !writePngFile(*picture, path)) {
            error(err) << "could not write " << quoted(path) << "\n";
            return kExitFailure;
        }
    }
    return kExitSuccess;
}

}  // namespace vorlim::cli
