#include "export/template_format.h"

#include <deque>
#include <filesystem>
#include <mutex>

#include "base/path_text.h"
#include "base/quoted_text.h"
#include "export/data_template.h"
#include "export/template_data.h"
#include "io/file_read.h"

namespace vorlim {

namespace {

// A loaded template with the format that names it; the format's texts point into it.
struct LoadedTemplate {
    std::string path;
    std::string extension;
    std::string text;
    DataTemplate parsed;
    AtlasFormat format;
};

std::mutex loadedMutex;
// Never shrinks: the formats that options and data files point to stay valid, and a template is
// loaded again only when its text changed.
std::deque<LoadedTemplate>& loadedTemplates() {
    static std::deque<LoadedTemplate> loaded;
    return loaded;
}

const AtlasFormat* keep(const TemplateChoice& choice, std::string text, DataTemplate parsed) {
    const std::lock_guard lock(loadedMutex);
    for (const LoadedTemplate& loaded : loadedTemplates()) {
        if (loaded.path == choice.path && loaded.extension == choice.extension &&
            loaded.text == text) {
            return &loaded.format;
        }
    }
    LoadedTemplate& loaded = loadedTemplates().emplace_back(
        LoadedTemplate{choice.path, choice.extension, std::move(text), std::move(parsed), {}});
    loaded.format = AtlasFormat{.name = loaded.path,
                                .extension = loaded.extension,
                                .filePerSheet = true,
                                .rotation = RotationDirection::Clockwise,
                                .canRotate = true,
                                .canPivot = true,
                                .animationsPerSheet = true,
                                .dataTemplate = &loaded.parsed};
    return &loaded.format;
}

std::string joined(const std::string& folder, const std::string& path) {
    if (folder.empty() || std::filesystem::path(path).is_absolute()) return path;
    return (std::filesystem::path(folder) / path).string();
}

}  // namespace

std::string templateExtension(std::string_view path) {
    std::string_view name = fileNameOf(path);
    const std::size_t last = name.rfind('.');
    if (last == std::string_view::npos || last == 0) return {};
    name = name.substr(0, last);
    const std::size_t inner = name.rfind('.');
    if (inner == std::string_view::npos || inner == 0) return {};
    return extensionFrom(name.substr(inner));
}

std::string extensionFrom(std::string_view given) {
    if (!given.empty() && given.front() == '.') given.remove_prefix(1);
    if (given.empty()) return {};
    for (const char c : given) {
        if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 0x20 || c == 0x7F) return {};
    }
    return "." + std::string(given);
}

std::variant<const AtlasFormat*, std::string> loadTemplateFormat(const TemplateChoice& choice,
                                                                 const std::string& folder) {
    const std::string path = joined(folder, choice.path);
    const auto bytes = readWholeFile(path, kLargestTemplateBytes);
    if (!bytes) {
        std::string reason = "it cannot be read";
        switch (pathKind(path)) {
            case PathKind::Missing:
                reason = "no such file";
                break;
            case PathKind::Directory:
                reason = "it is a folder";
                break;
            case PathKind::Other:
                reason = "not a regular file";
                break;
            case PathKind::RegularFile:
                if (const auto stamp = fileStamp(path);
                    stamp && static_cast<std::uint64_t>(stamp->size) > kLargestTemplateBytes) {
                    reason = "it is larger than 16 MiB";
                }
                break;
        }
        return "cannot read the template " + vorlim::quoted(choice.path) + ": " + reason;
    }
    std::string text(bytes->begin(), bytes->end());
    auto parsed = DataTemplate::parse(text, templateSchema());
    if (auto* error = std::get_if<std::string>(&parsed)) {
        return "the template " + vorlim::quoted(choice.path) + " is refused: " + *error;
    }
    return keep(choice, std::move(text), std::get<DataTemplate>(std::move(parsed)));
}

std::string templateText(const AtlasFormat& format, const AtlasData& data, std::size_t sheet) {
    return format.dataTemplate->render(templateData(data, sheet, format.extension));
}

}  // namespace vorlim
