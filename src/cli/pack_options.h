#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_settings.h"

namespace CLI {
class App;
}

namespace vorlim::cli {

// The pack options as given, each value in order, checked by packSettingsFrom.
struct GivenPackOptions {
    std::vector<std::string> algorithm, padding, border, extrude, size, maxSize, scale;
    bool trim = false, alias = false, rotate = false, pot = false, square = false,
         premultiply = false, multipack = false;
};

void declarePackOptions(CLI::App& app, GivenPackOptions& into);

struct PackSettingsError {
    std::string message;  // one line, without the program name
};

// Checks values and combinations; `canvasGiven` and `layoutGiven` say whether --canvas and
// --layout were given.
std::optional<PackSettingsError> packSettingsFrom(const GivenPackOptions& given, bool canvasGiven,
                                                  bool layoutGiven, PackSettings& settings);

// The option lines of the usage text.
std::string packOptionsHelp();

}  // namespace vorlim::cli
