#pragma once

#include <optional>
#include <string>
#include <vector>

#include "atlas/atlas_setting_table.h"

namespace CLI {
class App;
}

namespace vorlim::cli {

// What the command line gave for each row of atlasSettingTable(): every value, in order, so
// that repetition and wording are checked by us.
struct SettingArguments {
    struct Given {
        std::vector<std::string> values;
        bool flag = false;  // a switch's
    };
    std::vector<Given> rows = std::vector<Given>(atlasSettingTable().size());
    // The values given for the setting of `key`.
    const std::vector<std::string>& of(std::string_view key) const;
};

// The options of the table's settings of `section`.
void declareSettingOptions(CLI::App& app, SettingSection section, SettingArguments& into);

// The values of `section`'s options, typed, into `given`; or what is wrong, in one line.
std::optional<std::string> readSettingOptions(const SettingArguments& arguments,
                                              SettingSection section, GivenSettings& given);

// What the pack options need of --canvas and --layout, given or not.
std::optional<std::string> canvasAndLayoutRefusal(const PackSettings& settings, bool canvasGiven,
                                                  bool layoutGiven);

}  // namespace vorlim::cli
