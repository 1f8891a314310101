#include "atlas/sprite_names.h"

#include <filesystem>

#include "base/path_text.h"

namespace vorlim {

namespace fs = std::filesystem;

namespace {

fs::path normalised(const fs::path& path) {
    fs::path normal = fs::absolute(path).lexically_normal();
    // "art/" names the folder "art", not an empty name inside it.
    if (normal.has_relative_path() && normal.filename().empty()) normal = normal.parent_path();
    return normal;
}

}  // namespace

std::string commonFolder(const std::vector<std::string>& paths) {
    if (paths.empty()) return {};
    fs::path common = normalised(paths.front()).parent_path();
    for (const std::string& path : paths) {
        const fs::path folder = normalised(path).parent_path();
        fs::path shared;
        for (auto a = common.begin(), b = folder.begin(); a != common.end() && b != folder.end();
             ++a, ++b) {
            if (*a != *b) break;
            shared /= *a;
        }
        common = shared;
    }
    return common.string();
}

std::optional<std::string> pathBelow(const std::string& path, const std::string& root) {
    const fs::path relative = normalised(path).lexically_relative(normalised(root));
    if (relative.empty() || *relative.begin() == "..") return std::nullopt;
    std::string name;
    for (auto part = relative.begin(); part != relative.end(); ++part) {
        if (std::next(part) == relative.end()) {
            // A backslash belongs to the file name here; it separates no folders.
            const std::string file = part->string();
            const std::optional<std::string_view> extension = fileExtensionOf(file);
            name += extension ? file.substr(0, file.size() - extension->size() - 1) : file;
        } else {
            name += part->string();
            name += '/';
        }
    }
    return name;
}

}  // namespace vorlim
