#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <variant>

#include "atlas/atlas_setting_table.h"
#include "project/project.h"

namespace vorlim {

// The "atlas" block of a project file: the long options of `vorlim-pack pack` without their
// dashes, with their values as on the command line (numbers as numbers, switches as true or
// false, repeatable options as lists), and the scale variants. Only what differs from the
// defaults is written, in a fixed order.
nlohmann::ordered_json atlasSettingsJson(const AtlasSettings& settings);

// Checked as the command line checks the same options; what is wrong, in one line, naming the
// settings as `wording` says (the Atlas tab's captions for the editor's window).
std::variant<AtlasSettings, std::string> atlasSettingsFromJson(
    const nlohmann::ordered_json& atlas, SettingWording wording = SettingWording::CommandLine);

}  // namespace vorlim
