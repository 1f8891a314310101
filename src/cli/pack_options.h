#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_options.h"

namespace CLI {
class App;
}

namespace vorlim::cli {

// --algorithm, --padding and the other pack options, collected for packSettingsFrom.
void declarePackOptions(CLI::App& app, GivenPackOptions& into);

// The option lines of the usage text.
std::string packOptionsHelp();

}  // namespace vorlim::cli
