#include "project/project_folders.h"

#include <algorithm>
#include <filesystem>
#include <set>

#include "base/name_patterns.h"
#include "image/codecs/image_codecs.h"
#include "pack/pack_rows.h"

namespace vorlim {

namespace {

namespace fs = std::filesystem;

std::string normalPath(const std::string& path) {
    return fs::path(path).lexically_normal().generic_string();
}

FolderFilter filterOf(const ProjectFolder& folder) {
    return {folder.include, folder.exclude,
            [](std::string_view name) { return isImageFileName(name); }};
}

// Whether the folder's scan would list `path` if it were there.
bool belongsTo(const ProjectFolder& folder, const FolderFilter& filter, const std::string& path) {
    const fs::path relative =
        fs::path(normalPath(path)).lexically_relative(fs::path(normalPath(folder.path)));
    if (relative.empty()) return false;
    for (const fs::path& part : relative) {
        const std::string name = part.string();
        if (name.empty() || name.front() == '.') return false;  // "..", or a hidden entry
    }
    const std::string text = relative.generic_string();
    if (!filter.accepts(relative.filename().string())) return false;
    const auto matches = [&](const std::string& p) { return globMatches(p, text); };
    if (!filter.include.empty() &&
        std::none_of(filter.include.begin(), filter.include.end(), matches)) {
        return false;
    }
    return std::none_of(filter.exclude.begin(), filter.exclude.end(), matches);
}

}  // namespace

FolderScan scanProjectFolder(const ProjectFolder& folder) {
    return scanFolder(folder.path, filterOf(folder));
}

std::vector<FolderEntry> folderImages(const std::vector<std::string>& folders) {
    std::vector<FolderEntry> images;
    for (const std::string& folder : folders) {
        FolderScan scan = scanProjectFolder({folder, {}, {}});
        images.insert(images.end(), scan.files.begin(), scan.files.end());
    }
    return images;
}

std::string folderSpriteName(const FolderEntry& entry) {
    const std::size_t slash = entry.relative.rfind('/');
    const std::size_t dot = entry.relative.rfind('.');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot <= slash + 1)) {
        return entry.relative;
    }
    return entry.relative.substr(0, dot);
}

FolderFollowing followFolders(const std::vector<ProjectFolder>& folders,
                              const std::vector<std::string>& spritePaths) {
    FolderFollowing following;
    std::set<std::string> shown;
    for (const std::string& path : spritePaths) shown.insert(normalPath(path));
    std::set<std::string> listed;
    std::vector<FolderFilter> filters;
    for (const ProjectFolder& folder : folders) {
        FolderScan scan = scanProjectFolder(folder);
        filters.push_back(filterOf(folder));
        for (FolderEntry& entry : scan.files) {
            const std::string path = normalPath(entry.path);
            // A file that two folders list joins once.
            if (!listed.insert(path).second || shown.contains(path)) continue;
            following.added.push_back(std::move(entry));
        }
        following.watched.insert(following.watched.end(), scan.folders.begin(), scan.folders.end());
        following.unreadable.insert(following.unreadable.end(), scan.unreadable.begin(),
                                    scan.unreadable.end());
    }
    for (std::size_t i = 0; i < spritePaths.size(); ++i) {
        if (listed.contains(normalPath(spritePaths[i]))) continue;
        for (std::size_t f = 0; f < folders.size(); ++f) {
            if (belongsTo(folders[f], filters[f], spritePaths[i])) {
                following.removed.push_back(i);
                break;
            }
        }
    }
    return following;
}

Project withFolderImages(Project project) {
    if (project.folders.empty()) return project;
    std::vector<std::string> paths;
    for (const ProjectSprite& sprite : project.sprites) paths.push_back(sprite.path);
    const FolderFollowing following = followFolders(project.folders, paths);
    for (auto at = following.removed.rbegin(); at != following.removed.rend(); ++at) {
        project.sprites.erase(project.sprites.begin() + static_cast<std::ptrdiff_t>(*at));
    }
    bool added = false;
    for (const FolderEntry& entry : following.added) {
        // A file that does not decode is left out, as the editor's Add leaves it out.
        const std::optional<Image> image = loadImageFile(entry.path);
        if (!image) continue;
        ProjectSprite sprite;
        sprite.path = entry.path;
        sprite.name = folderSpriteName(entry);
        sprite.width = static_cast<float>(image->width);
        sprite.height = static_cast<float>(image->height);
        project.sprites.push_back(std::move(sprite));
        added = true;
    }
    if (added && project.atlas.algorithm == AtlasAlgorithm::Canvas) {
        std::vector<PackSize> sizes;
        for (const ProjectSprite& s : project.sprites) sizes.push_back({s.width, s.height});
        PackOptions options;
        options.sheetWidth = project.canvasSide;
        const std::vector<Placement> places = packRows(sizes, options);
        for (std::size_t i = 0; i < project.sprites.size(); ++i) {
            project.sprites[i].x = places[i].x;
            project.sprites[i].y = places[i].y;
        }
    }
    return project;
}

}  // namespace vorlim
