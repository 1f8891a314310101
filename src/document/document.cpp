#include "document/document.h"

#include <algorithm>
#include <new>

#include "document/codecs/image_codecs.h"
#include "document/imaging/image_ops.h"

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

namespace {

std::shared_ptr<const Image> makePreview(const Image& full) {
    const PreviewSize size = previewSizeFor(full.width, full.height);
    std::optional<Image> preview = Image::create(size.width, size.height);
    if (!preview) return nullptr;
    // Source-over onto transparent pixels keeps the scaled image's own colours and alpha.
    drawImageScaled(*preview, full, 0, 0, size.width, size.height, BlendRule::SourceOver,
                    boundsOf(*preview));
    try {
        return std::make_shared<const Image>(std::move(*preview));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace

bool ensureCachedImage(Document& doc, const std::string& path) {
    if (path.empty()) return false;
    if (doc.imageCache.contains(path)) return true;
    // Stamped before reading: a change made while we read shows as a different stamp later.
    const std::optional<FileStamp> stamp = fileStamp(path);
    std::optional<Image> full = loadImageFile(path);
    if (!full) return false;
    CachedImage& entry = doc.imageCache[path];
    entry.width = full->width;
    entry.height = full->height;
    entry.thumbnail = makePreview(*full);
    if (stamp) {
        doc.imageStamps[path] = *stamp;
    } else {
        doc.imageStamps.erase(path);
    }
    return true;
}

bool ensureCachedImage(Document& doc, const std::string& path, RetiredImageCache& retired) {
    if (path.empty()) return false;
    if (doc.imageCache.contains(path)) return true;
    auto old = retired.entries.find(path);
    auto oldStamp = retired.stamps.find(path);
    if (old != retired.entries.end() && oldStamp != retired.stamps.end()) {
        const std::optional<FileStamp> stamp = fileStamp(path);
        if (stamp && *stamp == oldStamp->second) {
            doc.imageCache.emplace(path, std::move(old->second));
            doc.imageStamps[path] = *stamp;
            retired.entries.erase(old);
            retired.stamps.erase(oldStamp);
            return true;
        }
    }
    return ensureCachedImage(doc, path);
}

void clearImageCache(Document& doc) {
    doc.imageCache.clear();
    doc.imageStamps.clear();
}

RetiredImageCache retireImageCache(Document& doc) {
    RetiredImageCache retired{std::move(doc.imageCache), std::move(doc.imageStamps)};
    doc.imageCache = ImageCache(512);
    doc.imageStamps = ImageStamps();
    return retired;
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
