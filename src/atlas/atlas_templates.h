#pragma once

#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "atlas/atlas_settings.h"

namespace vorlim {

// --template and --template-ext: each template with the extension of its files, from its name
// ("engine.json.mst": .json) unless --template-ext says it, once for all or once per template in
// their order. What is wrong, in one line.
std::optional<std::string> readTemplateChoices(const std::vector<std::string>& templates,
                                               const std::vector<std::string>& extensions,
                                               std::vector<TemplateChoice>& into);

// `options` with every template read from `folder` (empty: as its path is) and checked, added to
// the formats after the others; its templates are then empty. Otherwise failed, saying why.
AtlasResult<FormatOptions> withTemplates(FormatOptions options, const std::string& folder);

}  // namespace vorlim
