#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "atlas/atlas_settings.h"

namespace CLI {
class App;
}

namespace vorlim::cli {

// Every value given, in order, before it is checked.
struct FormatArguments {
    std::vector<std::string> format;
    std::vector<std::string> names;
    std::vector<std::string> root;
    std::vector<std::string> pivot;
    std::vector<std::string> godotRoot;
};

// --format, --pivot and --godot-root; with `packCommand`, also --names and --root.
void declareFormatOptions(CLI::App& app, bool packCommand, FormatArguments& into);

// Checks the values and their combination, or says in one line what is wrong; `pngPath` is the
// sheet the data files go beside, so that two formats writing one file are refused.
std::variant<FormatOptions, std::string> readFormatOptions(const FormatArguments& given,
                                                           const std::string& pngPath);

}  // namespace vorlim::cli
