#include "cli/pack_options.h"

// std::quoted is in scope through CLI11 (argument-dependent lookup), hence vorlim::quoted below.
#include <CLI/CLI.hpp>

#include <charconv>
#include <cmath>
#include <system_error>
#include <tuple>
#include <utility>

#include "document/quoted_text.h"
#include "pack/pack_sheets.h"

namespace vorlim::cli {

namespace {

using Error = std::optional<PackSettingsError>;

Error fail(std::string message) {
    return PackSettingsError{std::move(message)};
}

void addRepeatable(CLI::App& app, const std::string& name, std::vector<std::string>& values) {
    app.add_option(name, values)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
}

// The one value of an option, or none when it was not given.
Error single(const std::vector<std::string>& values, const std::string& name,
             std::optional<std::string>& value) {
    if (values.size() > 1) return fail("option '" + name + "' given twice");
    if (!values.empty()) value = values[0];
    return std::nullopt;
}

Error wholeNumber(const std::vector<std::string>& values, const std::string& name, int low,
                  int high, int& into) {
    std::optional<std::string> text;
    if (auto error = single(values, name, text); error || !text) return error;
    int value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc{} || ptr != end || value < low || value > high) {
        return fail("option '" + name + "' takes a whole number from " + std::to_string(low) +
                    " to " + std::to_string(high) + ", not " + vorlim::quoted(*text));
    }
    into = value;
    return std::nullopt;
}

Error scaleFactor(const std::vector<std::string>& values, double& into) {
    std::optional<std::string> text;
    if (auto error = single(values, "--scale", text); error || !text) return error;
    double value = 0;
    const char* end = text->data() + text->size();
    const auto [ptr, ec] = std::from_chars(text->data(), end, value);
    if (ec != std::errc{} || ptr != end || !std::isfinite(value) || value <= 0 || value > 4) {
        return fail("option '--scale' takes a factor above 0 and at most 4, not " +
                    vorlim::quoted(*text));
    }
    into = value;
    return std::nullopt;
}

}  // namespace

void declarePackOptions(CLI::App& app, GivenPackOptions& into) {
    addRepeatable(app, "--algorithm", into.algorithm);
    addRepeatable(app, "--padding", into.padding);
    addRepeatable(app, "--border", into.border);
    addRepeatable(app, "--extrude", into.extrude);
    addRepeatable(app, "--size", into.size);
    addRepeatable(app, "--max-size", into.maxSize);
    addRepeatable(app, "--scale", into.scale);
    app.add_flag("--trim", into.trim);
    app.add_flag("--alias", into.alias);
    app.add_flag("--rotate", into.rotate);
    app.add_flag("--pot", into.pot);
    app.add_flag("--square", into.square);
    app.add_flag("--premultiply", into.premultiply);
    app.add_flag("--multipack", into.multipack);
}

std::optional<PackSettingsError> packSettingsFrom(const GivenPackOptions& given, bool canvasGiven,
                                                  bool layoutGiven, PackSettings& settings) {
    std::optional<std::string> algorithm;
    if (auto error = single(given.algorithm, "--algorithm", algorithm)) return error;
    if (algorithm == "maxrects") {
        settings.algorithm = PackAlgorithm::MaxRects;
    } else if (algorithm && algorithm != "rows") {
        return fail("option '--algorithm' takes rows or maxrects, not " +
                    vorlim::quoted(*algorithm));
    }
    for (const auto& [values, name, field] :
         {std::tuple{&given.padding, "--padding", &settings.padding},
          std::tuple{&given.border, "--border", &settings.border},
          std::tuple{&given.extrude, "--extrude", &settings.extrude}}) {
        if (auto error = wholeNumber(*values, name, 0, kLargestSheetSide, *field)) return error;
    }
    if (auto error = scaleFactor(given.scale, settings.scale)) return error;

    std::optional<std::string> size;
    if (auto error = single(given.size, "--size", size)) return error;
    if (size && size != "auto") {
        return fail("option '--size' takes auto, not " + vorlim::quoted(*size));
    }
    settings.autoSize = size.has_value();
    if (settings.autoSize && canvasGiven)
        return fail("--size auto and --canvas exclude each other");
    if (auto error =
            wholeNumber(given.maxSize, "--max-size", 1, kLargestSheetSide, settings.maxSide)) {
        return error;
    }
    for (const auto& [wanted, name] :
         {std::pair{!given.maxSize.empty(), "--max-size"}, std::pair{given.pot, "--pot"},
          std::pair{given.square, "--square"}}) {
        if (wanted && !settings.autoSize) return fail(std::string(name) + " needs --size auto");
    }
    settings.powerOfTwo = given.pot;
    settings.square = given.square;

    settings.trim = given.trim;
    settings.alias = given.alias;
    settings.rotate = given.rotate;
    settings.premultiply = given.premultiply;
    settings.multipack = given.multipack;
    if (settings.rotate && settings.algorithm != PackAlgorithm::MaxRects) {
        return fail("--rotate needs --algorithm maxrects");
    }
    if (layoutGiven) {
        // A layout holds positions and sizes only.
        for (const auto& [wanted, name] :
             {std::pair{settings.trim, "--trim"}, std::pair{settings.rotate, "--rotate"},
              std::pair{settings.extrude > 0, "--extrude"},
              std::pair{settings.multipack, "--multipack"}}) {
            if (wanted) {
                return fail(std::string("--layout cannot be combined with ") + name +
                            ": a layout holds only positions and sizes on one canvas");
            }
        }
    }
    return std::nullopt;
}

std::string packOptionsHelp() {
    return "  --algorithm NAME     pack only: rows (the Layout button's, the default) or\n"
           "                       maxrects (several heuristics tried, the tightest kept)\n"
           "  --padding N          pack only: at least N transparent pixels between sprites\n"
           "  --border N           pack only: at least N transparent pixels at the edges\n"
           "  --extrude N          pack only: repeat each sprite's edge pixels N times\n"
           "  --trim               pack only: cut transparent rows and columns at the edges\n"
           "  --alias              pack only: identical images share one region\n"
           "  --rotate             with maxrects: a sprite may turn 90 degrees clockwise\n"
           "  --size auto          pack only: the smallest sheet that holds every sprite\n"
           "  --max-size N         with --size auto: the longest side (4096, at most 8192)\n"
           "  --pot                with --size auto: both sides powers of two\n"
           "  --square             with --size auto: a square sheet\n"
           "  --scale F            pack only: resample every image by F (0 < F <= 4) first\n"
           "  --premultiply        pack only: colour multiplied by alpha in the sheet\n"
           "  --multipack          pack only: what does not fit goes on OUTPUT-1.png, -2 ...\n";
}

}  // namespace vorlim::cli
