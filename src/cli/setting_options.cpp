#include "cli/setting_options.h"

#include <CLI/CLI.hpp>

#include <utility>

#include "cli/repeatable_option.h"

namespace vorlim::cli {

const std::vector<std::string>& SettingArguments::of(std::string_view key) const {
    return rows[static_cast<std::size_t>(findAtlasSetting(key) - atlasSettingTable().data())]
        .values;
}

void declareSettingOptions(CLI::App& app, SettingSection section, SettingArguments& into) {
    const auto table = atlasSettingTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (table[i].section != section) continue;
        std::string name = "--" + std::string(table[i].key);
        if (table[i].shortName) name = std::string{'-', table[i].shortName, ','} + name;
        if (table[i].kind == SettingKind::Switch) {
            app.add_flag(name, into.rows[i].flag);
        } else {
            addRepeatable(app, name, into.rows[i].values);
        }
    }
}

std::optional<std::string> readSettingOptions(const SettingArguments& arguments,
                                              SettingSection section, GivenSettings& given) {
    const auto table = atlasSettingTable();
    for (std::size_t i = 0; i < table.size(); ++i) {
        const AtlasSetting& setting = table[i];
        const SettingArguments::Given& found = arguments.rows[i];
        if (setting.section != section) continue;
        if (setting.kind == SettingKind::Switch) {
            if (found.flag) given.give(setting, true);
            continue;
        }
        if (found.values.size() > 1)
            return "option '--" + std::string(setting.key) + "' given twice";
        if (found.values.empty()) continue;
        auto value = settingFromText(setting, found.values[0], SettingWording::CommandLine);
        if (!value) return std::move(value.failure().message);
        given.give(setting, *value);
    }
    return std::nullopt;
}

std::optional<std::string> canvasAndLayoutRefusal(const PackSettings& settings, bool canvasGiven,
                                                  bool layoutGiven) {
    if (settings.autoSize && canvasGiven) return "--size auto and --canvas exclude each other";
    if (!layoutGiven) return std::nullopt;
    // A layout holds positions and sizes only.
    for (const auto& [wanted, name] :
         {std::pair{settings.trim, "--trim"}, std::pair{settings.rotate, "--rotate"},
          std::pair{settings.extrude > 0, "--extrude"},
          std::pair{settings.multipack, "--multipack"}}) {
        if (wanted) {
            return std::string("--layout cannot be combined with ") + name +
                   ": a layout holds only positions and sizes on one canvas";
        }
    }
    return std::nullopt;
}

}  // namespace vorlim::cli
