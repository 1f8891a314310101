#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "atlas/atlas_options.h"

namespace CLI {
class App;
}

namespace vorlim::cli {

// --format, --pivot, --godot-root, --template and --template-ext; with `packCommand`, also --names,
// --root and --animations.
void declareFormatOptions(CLI::App& app, bool packCommand, FormatArguments& into);

}  // namespace vorlim::cli
