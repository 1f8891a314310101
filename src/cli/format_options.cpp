#include "cli/format_options.h"

#include "atlas/atlas_setting_table.h"
#include "cli/repeatable_option.h"

namespace vorlim::cli {

namespace {

// The settings of the formats' section that are (or are not) pack only.
void declareSettings(CLI::App& app, bool packOnly, FormatArguments& into) {
    for (const AtlasSetting& setting : atlasSettingTable()) {
        if (setting.section != SettingSection::Formats || setting.packOnly != packOnly) continue;
        addRepeatable(app, "--" + std::string(setting.key), into.*setting.given);
    }
}

}  // namespace

void declareFormatOptions(CLI::App& app, bool packCommand, FormatArguments& into) {
    addRepeatable(app, "--format", into.format);
    declareSettings(app, false, into);
    addRepeatable(app, "--template", into.templates);
    addRepeatable(app, "--template-ext", into.templateExts);
    if (packCommand) declareSettings(app, true, into);
}

}  // namespace vorlim::cli
