#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include "base/long_work.h"
#include "base/picture_memory.h"
#include "document/document.h"
#include "document/nine_patch.h"

namespace vorlim {

// What one file gave, made away from any document: the cache entry ensureCachedImage would
// store (none when the file does not decode) and the file's stamp from before it was read.
struct PreparedImage {
    std::optional<CachedImage> entry;
    std::optional<FileStamp> stamp;
    // The file still had the stamp the caller knew, so it was not read; the caller's own entry
    // stands for it.
    bool unchanged = false;
    bool outOfMemory = false;  // the file did not decode because memory ran out
    // A 9-patch image's markers read where it was decoded: what they give, or why they do not
    // read (the entry then still shows the picture inside them, as loadSpritePicture does).
    std::optional<std::variant<NinePatchMarks, std::string>> ninePatch;
};

// Decodes one file as loadSpritePicture reads it and makes its preview; the full image is
// released.
PreparedImage prepareImage(const std::string& path);

// Stores a prepared file's entry and stamp in the document's cache, replacing any entry of the
// path; false (nothing stored) when the file did not decode.
bool adoptPreparedImage(Document& doc, const std::string& path, PreparedImage prepared);

struct ImageBatch {
    std::vector<std::string> paths;     // distinct and non-empty, in order of first appearance
    std::vector<PreparedImage> images;  // one per path
};

// prepareImage for each distinct non-empty path once, on every worker thread (with one, in order
// on this thread); each thread holds one full-size image at a time. Files named in `known` that
// still have that stamp are not read and come back `unchanged`. One progress step per distinct
// path; none when a cancel was requested.
std::optional<ImageBatch> prepareImages(std::span<const std::string> paths,
                                        const ImageStamps& known, WorkProgress& progress);

// How decoding one file ended.
enum class DecodeEnd : std::uint8_t { Decoded, Unreadable, OutOfMemory };

// Decodes each distinct non-empty path of `paths` once, on every worker thread (with one, in
// order on this thread), and hands each picture at once to `keep(i, picture)` on the thread that
// decoded it, `i` being the path's first index in `paths`: what keep takes from it is all that
// stays. From its allocation until keep returns, a picture counts against `budget` (see
// PictureScope), so a decode that would overrun it waits for others to finish; one alone always
// runs. keep may throw std::bad_alloc, which ends that file OutOfMemory. One end per path, paths
// of one file sharing it; one progress step per distinct path.
// `decode` reads a file in place of loadImageFile when given.
std::vector<DecodeEnd> decodeEachImageFile(
    std::span<const std::string> paths, PictureBudget& budget, WorkProgress& progress,
    const std::function<void(std::size_t, Image&&)>& keep,
    const std::function<std::optional<Image>(const std::string&)>& decode = {});

}  // namespace vorlim
