#include "document/document.h"

#include <algorithm>

#include "document/image_batch.h"

namespace vorlim {

PreviewSize previewSizeFor(int naturalWidth, int naturalHeight) {
    if (naturalWidth <= 0 || naturalHeight <= 0) return {0, 0};
    const std::int64_t w = naturalWidth;
    const std::int64_t h = naturalHeight;
    std::int64_t pw = kThumbnailSide;
    std::int64_t ph = kThumbnailSide;
    if (w > h) {
        ph = h * kThumbnailSide / w;
    } else {
        pw = w * kThumbnailSide / h;
    }
    return {static_cast<int>(std::max<std::int64_t>(pw, 1)),
            static_cast<int>(std::max<std::int64_t>(ph, 1))};
}

bool ensureCachedImage(Document& doc, const std::string& path) {
    if (path.empty()) return false;
    if (doc.imageCache.contains(path)) return true;
    return adoptPreparedImage(doc, path, prepareImage(path));
}

void clearImageCache(Document& doc) {
    doc.imageCache.clear();
    doc.imageStamps.clear();
}

void releaseCacheEntryIfUnused(Document& doc, const std::string& path) {
    const bool stillUsed =
        std::any_of(doc.elements.begin(), doc.elements.end(),
                    [&](const SpriteElement& e) { return e.sourcePath == path; });
    if (stillUsed) return;
    doc.imageCache.erase(path);
    doc.imageStamps.erase(path);
}

}  // namespace vorlim
