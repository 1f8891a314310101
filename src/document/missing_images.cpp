#include "document/missing_images.h"

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unordered_map>

#include "base/path_text.h"
#include "document/image_batch.h"
#include "document/undo.h"

namespace vorlim {

std::vector<MissingImage> missingImages(const Document& doc) {
    std::vector<MissingImage> missing;
    std::unordered_map<std::string, std::size_t> placeOf;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const std::string& path = doc.elements[i].sourcePath;
        if (path.empty() || doc.imageCache.contains(path)) continue;
        const auto [place, added] = placeOf.try_emplace(path, missing.size());
        if (added) missing.push_back({path, {}});
        missing[place->second].sprites.push_back(static_cast<int>(i));
    }
    return missing;
}

std::vector<Relink> relinksInFolder(const std::vector<MissingImage>& missing,
                                    const std::string& folder) {
    std::vector<Relink> found;
    for (const MissingImage& image : missing) {
        const std::string_view name = fileNameOf(image.path);
        if (name.empty() || name == "." || name == "..") continue;
        const std::filesystem::path candidate = std::filesystem::path(folder) / std::string(name);
        std::error_code error;
        if (!std::filesystem::is_regular_file(candidate, error)) continue;
        found.push_back({image.path, candidate.string()});
    }
    return found;
}

std::vector<Relink> relinkImages(Editor& editor, const std::vector<Relink>& relinks) {
    Document& doc = editor.doc;
    std::vector<Relink> done;
    for (const Relink& relink : relinks) {
        // Read anew: the file at the new place may not be the one cached under its path.
        if (!adoptPreparedImage(doc, relink.to, prepareImage(relink.to))) continue;
        for (SpriteElement& e : doc.elements) {
            if (e.sourcePath == relink.from) e.sourcePath = relink.to;
        }
        releaseCacheEntryIfUnused(doc, relink.from);
        done.push_back(relink);
    }
    if (done.empty()) return done;
    EditorViews& views = editor.views();
    views.rebuildSpriteList();
    views.showProperties(doc.selectedIndex);
    views.redrawCanvas();
    pushUndoSnapshot(editor);
    return done;
}

}  // namespace vorlim
