#include "atlas/godot_root.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "base/quoted_text.h"

namespace vorlim {

namespace {

bool writesGodot(const FormatOptions& options) {
    return std::any_of(options.formats.begin(), options.formats.end(),
                       [](const AtlasFormat* f) { return f->needsRootFolder; });
}

}  // namespace

std::optional<std::string> readGodotRoot(const std::vector<std::string>& given,
                                         FormatOptions& options) {
    const bool godot = writesGodot(options);
    if (given.size() > 1) return std::string("option '--godot-root' given twice");
    if (given.empty()) {
        if (!godot) return std::nullopt;
        return std::string("the godot format needs --godot-root, the Godot project's folder");
    }
    // Without the godot format it says nothing; the editor takes the folder before the format.
    if (given[0].empty()) return std::string("option '--godot-root' needs a folder");
    options.godotRoot = given[0];
    return std::nullopt;
}

std::optional<std::string> placeInGodotProject(const FormatOptions& options,
                                               const std::string& pngPath, AtlasData& data,
                                               const std::string& relativeTo) {
    if (!options.godotRoot || !writesGodot(options)) return std::nullopt;
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path given = fs::path(relativeTo) / *options.godotRoot;
    const fs::path root = fs::weakly_canonical(fs::absolute(given), failed);
    const fs::path folder =
        failed ? fs::path() : fs::weakly_canonical(fs::absolute(pngPath), failed).parent_path();
    if (!failed && !fs::is_directory(root, failed)) {
        return "the Godot project " + vorlim::quoted(*options.godotRoot) + " is not a folder";
    }
    const fs::path inside = folder.lexically_relative(root);
    if (failed || inside.empty() || *inside.begin() == "..") {
        return "the sheets would lie outside the Godot project " +
               vorlim::quoted(*options.godotRoot) + ", where its res:// paths cannot reach them";
    }
    data.godotFolder = "res://";
    if (inside != ".") data.godotFolder += inside.generic_string() + "/";
    return std::nullopt;
}

}  // namespace vorlim
