#include "atlas/atlas_templates.h"

#include "base/quoted_text.h"

namespace vorlim {

std::optional<std::string> readTemplateChoices(const std::vector<std::string>& templates,
                                               const std::vector<std::string>& extensions,
                                               std::vector<TemplateChoice>& into) {
    if (templates.empty() && !extensions.empty()) {
        return std::string("option '--template-ext' needs '--template'");
    }
    if (extensions.size() > 1 && extensions.size() != templates.size()) {
        return "option '--template-ext' is given " + std::to_string(extensions.size()) +
               " times for " + std::to_string(templates.size()) +
               " templates: give it once for all of them or once for each";
    }
    for (std::size_t i = 0; i < templates.size(); ++i) {
        const std::string& path = templates[i];
        if (path.empty()) return std::string("option '--template' needs a file name");
        for (const TemplateChoice& earlier : into) {
            if (earlier.path == path) return "template " + quoted(path) + " given twice";
        }
        std::string extension;
        if (!extensions.empty()) {
            const std::string& given = extensions[extensions.size() == 1 ? 0 : i];
            extension = extensionFrom(given);
            if (extension.empty()) {
                return "option '--template-ext' takes an extension such as json or .json, not " +
                       quoted(given);
            }
        } else {
            extension = templateExtension(path);
            if (extension.empty()) {
                return "the template " + quoted(path) +
                       " needs '--template-ext': its name gives no extension for its files "
                       "(engine.json.mst writes .json)";
            }
        }
        into.push_back({path, std::move(extension)});
    }
    return std::nullopt;
}

AtlasResult<FormatOptions> withTemplates(FormatOptions options, const std::string& folder) {
    for (const TemplateChoice& choice : options.templates) {
        auto loaded = loadTemplateFormat(choice, folder);
        if (auto* error = std::get_if<std::string>(&loaded)) {
            return failureOf(AtlasFailureKind::Failed, std::move(*error));
        }
        options.formats.push_back(std::get<const AtlasFormat*>(loaded));
    }
    options.templates.clear();
    return options;
}

}  // namespace vorlim
