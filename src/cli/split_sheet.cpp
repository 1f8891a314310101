#include "cli/split_sheet.h"

#include "base/quoted_text.h"
#include "cli/cli.h"
#include "cli/cli_messages.h"
#include "document/image_import.h"
#include "image/codecs/image_codecs.h"

namespace vorlim::cli {

int splitSheet(const SplitCommand& command, std::ostream& err) {
    const std::optional<Image> sheet = loadImageFile(command.sheetPath);
    if (!sheet) {
        error(err) << "cannot read the sheet " << quoted(command.sheetPath) << "\n";
        return kExitFailure;
    }
    const GridSplitOutcome split = writeGridCells(
        *sheet, command.grid, fileNameWithoutExtension(command.sheetPath), command.folder);
    if (split.failure) {
        error(err) << *split.failure << "\n";
        return kExitFailure;
    }
    return kExitSuccess;
}

}  // namespace vorlim::cli
