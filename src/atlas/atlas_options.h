#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "atlas/atlas_failure.h"
#include "atlas/atlas_settings.h"

namespace vorlim {

// The format options as the user gave them, as texts, before they are checked: from the command
// line or from a project file. Each repeatable option keeps every value, in order. (The pack and
// PNG options are the typed rows of atlas_setting_table.h.)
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

// The Atlas tab's caption of a setting outside atlasSettingTable() ("names": "Names by:"); empty
// for one the tab shows without a caption.
std::string_view atlasOptionCaption(std::string_view key);

// "--root" or "'Root'", as `wording` names a setting outside the table (its key where the tab
// does not show it).
std::string atlasOptionName(std::string_view key, SettingWording wording);

}  // namespace vorlim
