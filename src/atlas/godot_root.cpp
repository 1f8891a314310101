#include "atlas/godot_root.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "atlas/atlas_options.h"
#include "base/quoted_text.h"

namespace vorlim {

namespace {

bool writesGodot(const FormatOptions& options) {
    return std::any_of(options.formats.begin(), options.formats.end(),
                       [](const AtlasFormat* f) { return f->needsRootFolder; });
}

}  // namespace

AtlasResult<void> readGodotRoot(const std::vector<std::string>& given, FormatOptions& options,
                                SettingWording wording) {
    const auto refused = [](std::string message) {
        return failureOf(AtlasFailureKind::Refused, std::move(message));
    };
    const bool godot = writesGodot(options);
    if (given.size() > 1) return refused("option '--godot-root' given twice");
    if (given.empty()) {
        if (!godot) return {};
        return refused("the godot format needs " + atlasOptionName("godot-root", wording) +
                       ", the Godot project's folder");
    }
    // Without the godot format it says nothing; the editor takes the folder before the format.
    if (given[0].empty()) {
        return refused(wording == SettingWording::Window
                           ? atlasOptionName("godot-root", wording) + " needs a folder"
                           : "option '--godot-root' needs a folder");
    }
    options.godotRoot = given[0];
    return {};
}

AtlasResult<void> placeInGodotProject(const FormatOptions& options, const std::string& pngPath,
                                      AtlasData& data, const std::string& relativeTo) {
    if (!options.godotRoot || !writesGodot(options)) return {};
    namespace fs = std::filesystem;
    std::error_code failed;
    const fs::path given = fs::path(relativeTo) / *options.godotRoot;
    const fs::path root = fs::weakly_canonical(fs::absolute(given), failed);
    const fs::path folder =
        failed ? fs::path() : fs::weakly_canonical(fs::absolute(pngPath), failed).parent_path();
    if (!failed && !fs::is_directory(root, failed)) {
        return failureOf(
            AtlasFailureKind::Refused,
            "the Godot project " + vorlim::quoted(*options.godotRoot) + " is not a folder");
    }
    const fs::path inside = folder.lexically_relative(root);
    if (failed || inside.empty() || *inside.begin() == "..") {
        return failureOf(AtlasFailureKind::Refused,
                         "the sheets would lie outside the Godot project " +
                             vorlim::quoted(*options.godotRoot) +
                             ", where its res:// paths cannot reach them");
    }
    data.godotFolder = "res://";
    if (inside != ".") data.godotFolder += inside.generic_string() + "/";
    return {};
}

}  // namespace vorlim
