#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/atlas_failure.h"
#include "atlas/atlas_settings.h"

namespace vorlim {

// The format options as the user gave them, as texts, before they are checked: from the command
// line or from a project file. Each repeatable option keeps every value, in order. (The settings
// among them are rows of atlas_setting_table.h, as are the pack and PNG options.)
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

// Checks the values and their combination, or refuses them saying in one line what is wrong;
// `pngPath` is the sheet the data files go beside, so that two formats writing one file are
// refused. The refusal names the options as `wording` says.
AtlasResult<FormatOptions> readFormatOptions(const FormatArguments& given,
                                             const std::string& pngPath,
                                             SettingWording wording = SettingWording::CommandLine);

// The Atlas tab's caption of a setting outside atlasSettingTable() ("variants": "Variants:"); empty
// for one the tab shows without a caption.
std::string_view atlasOptionCaption(std::string_view key);

// "--output" or "'Output'", as `wording` names a setting, in the table or not (its key where the
// tab does not show it).
std::string atlasOptionName(std::string_view key, SettingWording wording);

// "0.5,1": fractions of the sprite's size, as --pivot takes them; none unless two numbers.
std::optional<AtlasPivot> parsePivot(std::string_view text);

}  // namespace vorlim
