#include "document/image_import.h"

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <variant>

#include "base/path_text.h"
#include "document/image_batch.h"
#include "document/nine_patch.h"

namespace vorlim {

namespace {

std::string withoutExtension(std::string_view fileName) {
    // The first character is never looked at, so ".png" keeps its whole name.
    for (std::size_t i = fileName.size(); i-- > 1;) {
        if (fileName[i] == ' ') break;
        if (fileName[i] == '.') {
            if (i + 1 == fileName.size()) break;
            return std::string(fileName.substr(0, i));
        }
    }
    return std::string(fileName);
}

}  // namespace

std::string fileNameWithoutExtension(std::string_view path) {
    return withoutExtension(fileNameOf(path));
}

std::string systemFileNameWithoutExtension(std::string_view path) {
    return withoutExtension(systemFileNameOf(path));
}

namespace {

// Appends a selected sprite for a path that has a cache entry.
void appendSprite(Document& doc, const std::string& path) {
    const CachedImage& image = doc.imageCache.at(path);
    for (SpriteElement& e : doc.elements) e.selected = 0;
    SpriteElement sprite;
    sprite.tag = kSpriteTag;
    sprite.width = static_cast<float>(image.width);
    sprite.height = static_cast<float>(image.height);
    sprite.sourcePath = path;
    sprite.name = fileNameWithoutExtension(path);
    sprite.selected = 1;
    sprite.lockAspect = 1;
    doc.elements.push_back(std::move(sprite));
    doc.selectedIndex = static_cast<std::int32_t>(doc.elements.size() - 1);
}

}  // namespace

bool addSpriteFromFile(Editor& editor, const std::string& path) {
    if (!ensureCachedImage(editor.doc, path)) return false;
    appendSprite(editor.doc, path);
    return true;
}

bool addImageFiles(Editor& editor, const std::vector<std::string>& paths,
                   std::vector<std::string>* skipped, std::vector<std::string>* outOfMemory,
                   std::vector<RefusedNinePatch>* refused) {
    Document& doc = editor.doc;
    std::vector<std::string> toDecode;
    for (const std::string& path : paths) {
        if (!doc.imageCache.contains(path) || isNinePatchPath(path)) toDecode.push_back(path);
    }
    std::optional<ImageBatch> batch = ImageBatch{};
    if (!toDecode.empty()) {
        editor.work().run("Adding images...", [&](WorkProgress& progress) {
            batch = prepareImages(toDecode, {}, progress);
        });
    }
    if (!batch) return false;

    // What this Add decoded decides for its files, even for those cached before.
    std::unordered_map<std::string_view, NinePatchMarks> marksOf;
    std::unordered_set<std::string_view> badMarkers, undecoded, ranOut;
    for (std::size_t i = 0; i < batch->paths.size(); ++i) {
        const std::string& path = batch->paths[i];
        PreparedImage& prepared = batch->images[i];
        if (prepared.ninePatch) {
            if (const auto* reason = std::get_if<std::string>(&*prepared.ninePatch)) {
                if (refused) refused->push_back({path, *reason});
                badMarkers.insert(path);
                continue;
            }
            marksOf.emplace(path, std::get<NinePatchMarks>(*prepared.ninePatch));
        }
        if (prepared.outOfMemory) ranOut.insert(path);
        if (!adoptPreparedImage(doc, path, std::move(prepared))) undecoded.insert(path);
    }
    // The files were decoded together; they are added one by one as the single adds would be.
    bool added = false;
    for (const std::string& path : paths) {
        if (badMarkers.contains(path)) continue;
        if (!undecoded.contains(path) && doc.imageCache.contains(path)) {
            appendSprite(doc, path);
            if (const auto marks = marksOf.find(path); marks != marksOf.end()) {
                SpriteElement& sprite = doc.elements.back();
                sprite.name = std::string(withoutNinePatchMark(sprite.name));
                sprite.borders = marks->second.borders;
                sprite.padding = marks->second.padding;
            }
            added = true;
        } else if (ranOut.contains(path) && outOfMemory) {
            outOfMemory->push_back(path);
        } else if (skipped) {
            skipped->push_back(path);
        }
    }
    return added;
}

}  // namespace vorlim
