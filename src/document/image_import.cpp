#include "document/image_import.h"

#include "document/path_text.h"

namespace vorlim {

std::string fileNameWithoutExtension(std::string_view path) {
    const std::string_view fileName = fileNameOf(path);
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

bool addSpriteFromFile(Editor& editor, const std::string& path) {
    Document& doc = editor.doc;
    if (!ensureCachedImage(doc, path)) return false;
    const CachedImage& image = doc.imageCache.at(path);
    for (SpriteElement& e : doc.elements) e.selected = 0;
    SpriteElement sprite;
    sprite.tag = 1;
    sprite.width = static_cast<float>(image.width);
    sprite.height = static_cast<float>(image.height);
    sprite.sourcePath = path;
    sprite.name = fileNameWithoutExtension(path);
    sprite.selected = 1;
    sprite.lockAspect = 1;
    doc.elements.push_back(std::move(sprite));
    doc.selectedIndex = static_cast<std::int32_t>(doc.elements.size() - 1);
    return true;
}

bool addImageFiles(Editor& editor, const std::vector<std::string>& paths,
                   std::vector<std::string>* skipped) {
    bool added = false;
    for (const std::string& path : paths) {
        if (addSpriteFromFile(editor, path)) {
            added = true;
        } else if (skipped) {
            skipped->push_back(path);
        }
    }
    return added;
}

}  // namespace vorlim
