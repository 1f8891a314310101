#include "cli/format_options.h"

#include "cli/repeatable_option.h"

namespace vorlim::cli {

void declareFormatOptions(CLI::App& app, bool packCommand, FormatArguments& into) {
    addRepeatable(app, "--format", into.format);
    addRepeatable(app, "--pivot", into.pivot);
    addRepeatable(app, "--godot-root", into.godotRoot);
    addRepeatable(app, "--template", into.templates);
    addRepeatable(app, "--template-ext", into.templateExts);
    if (packCommand) {
        addRepeatable(app, "--names", into.names);
        addRepeatable(app, "--root", into.root);
        addRepeatable(app, "--animations", into.animations);
    }
}

}  // namespace vorlim::cli
