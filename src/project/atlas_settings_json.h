#pragma once

#include <nlohmann/json_fwd.hpp>

#include <string>
#include <variant>

#include "project/project.h"

namespace vorlim {

// The "atlas" block of a project file: the long options of `vorlim-pack pack` without their
// dashes, with their values as on the command line (numbers as numbers, switches as true or
// false, repeatable options as lists), and the scale variants. Only what differs from the
// defaults is written, in a fixed order.
nlohmann::ordered_json atlasSettingsJson(const AtlasSettings& settings);

// Checked as the command line checks the same options; what is wrong, in one line.
std::variant<AtlasSettings, std::string> atlasSettingsFromJson(const nlohmann::ordered_json& atlas);

}  // namespace vorlim
