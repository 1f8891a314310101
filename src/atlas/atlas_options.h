#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "atlas/atlas_settings.h"
#include "image/png/png_writer.h"

namespace vorlim {

// The options of an atlas as the user gave them, as texts, before they are checked: from the
// command line or from a project file. Each repeatable option keeps every value, in order.

// The pack options, checked by packSettingsFrom.
struct GivenPackOptions {
    std::vector<std::string> algorithm, padding, border, extrude, size, maxSize, scale;
    bool trim = false, alias = false, rotate = false, pot = false, square = false,
         premultiply = false, multipack = false;
};

struct PackSettingsError {
    std::string message;  // one line, without the program name
};

// Checks values and combinations; `canvasGiven` and `layoutGiven` say whether --canvas and
// --layout were given.
std::optional<PackSettingsError> packSettingsFrom(const GivenPackOptions& given, bool canvasGiven,
                                                  bool layoutGiven, PackSettings& settings);

// The format options, checked by readFormatOptions.
struct FormatArguments {
    std::vector<std::string> format;
    std::vector<std::string> names;
    std::vector<std::string> root;
    std::vector<std::string> pivot;
    std::vector<std::string> godotRoot;
    std::vector<std::string> animations;
    std::vector<std::string> templates;     // --template, in order
    std::vector<std::string> templateExts;  // --template-ext: one for all, or one per template
};

// Checks the values and their combination, or says in one line what is wrong; `pngPath` is the
// sheet the data files go beside, so that two formats writing one file are refused.
std::variant<FormatOptions, std::string> readFormatOptions(const FormatArguments& given,
                                                           const std::string& pngPath);

// --png-level and --png-filter; what is wrong, in one line.
std::optional<std::string> pngOptionsFrom(const std::vector<std::string>& levels,
                                          const std::vector<std::string>& filters, PngOptions& png);

}  // namespace vorlim
