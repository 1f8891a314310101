#pragma once

#include <CLI/CLI.hpp>

#include <string>
#include <vector>

namespace vorlim::cli {

// An option whose every value is collected, in order, so that repetition and wording are
// checked by us; CLI11 only splits the arguments.
inline CLI::Option* addRepeatable(CLI::App& app, const std::string& names,
                                  std::vector<std::string>& values) {
    return app.add_option(names, values)
        ->expected(1)
        ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
        ->allow_extra_args(false);
}

}  // namespace vorlim::cli
