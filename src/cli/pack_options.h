#pragma once

#include <optional>
#include <string>
#include <vector>

#include "export/atlas_data.h"
#include "pack/pack.h"

namespace CLI {
class App;
}

namespace vorlim::cli {

// How `pack` packs, beyond the canvas: every field's default is the plain rows of the Layout
// button on the chosen square canvas.
struct PackSettings {
    PackAlgorithm algorithm = PackAlgorithm::Rows;
    int padding = 0;
    int border = 0;
    int extrude = 0;
    bool trim = false;
    bool alias = false;
    bool rotate = false;
    // How a turned sprite lies in the sheet; the data format decides.
    RotationDirection rotation = RotationDirection::Clockwise;
    bool autoSize = false;  // --size auto: the smallest sheet, up to maxSide
    int maxSide = 4096;
    bool powerOfTwo = false;
    bool square = false;
    double scale = 1;
    bool premultiply = false;
    bool multipack = false;
    friend bool operator==(const PackSettings&, const PackSettings&) = default;
};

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
