#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/sprite_extras.h"
#include "image/image.h"
#include "io/file_read.h"

namespace vorlim {

// The tag every sprite gets: layout files keep it, nothing reads it.
inline constexpr std::int32_t kSpriteTag = 1;

struct SpriteElement {
    std::int32_t tag = 0;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    std::string sourcePath;  // UTF-8; key into ImageCache
    std::string name;        // UTF-8
    std::uint8_t selected = 0;
    std::uint8_t lockAspect = 0;
    // Kept by projects, not by layouts: its own pivot, and its 9-slice borders in the pixels of
    // its picture (ImageCache's natural size) with the padding of its content, which only a
    // 9-patch image's markers give.
    std::optional<AtlasPivot> pivot = {};
    std::optional<AtlasInsets> borders = {};
    std::optional<AtlasInsets> padding = {};
};

// List order is drawing order: the last element is on top.
using ElementList = std::vector<SpriteElement>;

inline constexpr int kThumbnailSide = 128;

struct CachedImage {
    // Shared so that views may keep scaled copies keyed by it without the pointer being reused.
    std::shared_ptr<const Image> thumbnail;
    std::int32_t width = 0;  // natural size of the source image
    std::int32_t height = 0;
};

using ImageCache = std::unordered_map<std::string, CachedImage>;

// What each cached file looked like on disk when it was decoded, so that a rebuild can keep the
// previews of files that did not change.
using ImageStamps = std::unordered_map<std::string, FileStamp>;

// The square canvases there are, smallest first.
inline constexpr std::array kCanvasSides{512, 1024, 2048, 4096};

struct Document {
    ElementList elements;
    ImageCache imageCache = ImageCache(512);
    std::int32_t selectedIndex = -1;
    std::int32_t canvasWidth = 1024;
    std::int32_t canvasHeight = 1024;
    std::uint8_t gridEnabled = 1;
    // A cross over each missing image's grey box (View > Mark Missing Files, off at start).
    std::uint8_t markMissing = 0;
    ImageStamps imageStamps;
};

// Preview size for a natural size: 128 on the longer side, integer arithmetic, at least 1.
struct PreviewSize {
    int width;
    int height;
};
PreviewSize previewSizeFor(int naturalWidth, int naturalHeight);

// Makes sure `path` has an ImageCache entry (decoding the file once); false when the path is
// empty or the file does not decode.
bool ensureCachedImage(Document& doc, const std::string& path);

// Releases every thumbnail and empties the cache.
void clearImageCache(Document& doc);

// Removes the cache entry of `path` when no element uses that path any more.
void releaseCacheEntryIfUnused(Document& doc, const std::string& path);

}  // namespace vorlim
