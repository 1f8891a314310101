#include "document/image_batch.h"

#include <new>
#include <unordered_map>
#include <unordered_set>

#include "base/parallel_work.h"
#include "document/nine_patch.h"
#include "document/sprite_extras.h"
#include "image/codecs/image_codecs.h"
#include "image/image_ops.h"

namespace vorlim {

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

std::vector<std::string> distinctPaths(std::span<const std::string> paths) {
    std::vector<std::string> distinct;
    std::unordered_set<std::string_view> seen;
    for (const std::string& path : paths) {
        if (!path.empty() && seen.insert(path).second) distinct.push_back(path);
    }
    return distinct;
}

// The picture of a 9-patch image, its markers read into `prepared` from the same decode.
std::optional<Image> pictureOfNinePatch(const std::string& path, PreparedImage& prepared) {
    std::optional<Image> marked = loadImageFile(path);
    if (!marked) return std::nullopt;
    auto read = readNinePatch(*marked);
    if (auto* patch = std::get_if<NinePatch>(&read)) {
        prepared.ninePatch = patch->marks;
        return std::move(patch->picture);
    }
    prepared.ninePatch = std::move(std::get<std::string>(read));
    return withoutMarkerBorder(*marked);
}

}  // namespace

PreparedImage prepareImage(const std::string& path) {
    PreparedImage prepared;
    // Stamped before reading: a change made while we read shows as a different stamp later.
    prepared.stamp = fileStamp(path);
    const PictureScope scope(nullptr);
    std::optional<Image> full;
    try {
        full = isNinePatchPath(path) ? pictureOfNinePatch(path, prepared) : loadImageFile(path);
    } catch (const std::bad_alloc&) {
        prepared.outOfMemory = true;
        return prepared;
    }
    if (!full) {
        prepared.outOfMemory = scope.memoryRanOut();
        return prepared;
    }
    CachedImage& entry = prepared.entry.emplace();
    entry.width = full->width;
    entry.height = full->height;
    entry.thumbnail = makePreview(*full);
    return prepared;
}

bool adoptPreparedImage(Document& doc, const std::string& path, PreparedImage prepared) {
    if (!prepared.entry) return false;
    doc.imageCache[path] = std::move(*prepared.entry);
    if (prepared.stamp) {
        doc.imageStamps[path] = *prepared.stamp;
    } else {
        doc.imageStamps.erase(path);
    }
    return true;
}

std::optional<ImageBatch> prepareImages(std::span<const std::string> paths,
                                        const ImageStamps& known, WorkProgress& progress) {
    ImageBatch batch;
    batch.paths = distinctPaths(paths);
    batch.images.resize(batch.paths.size());
    progress.start(batch.paths.size());

    auto prepare = [&](std::size_t i) {
        if (progress.cancelRequested()) return;
        const std::string& path = batch.paths[i];
        PreparedImage& prepared = batch.images[i];
        if (const auto old = known.find(path); old != known.end()) {
            const std::optional<FileStamp> stamp = fileStamp(path);
            if (stamp && *stamp == old->second) {
                prepared.stamp = stamp;
                prepared.unchanged = true;
            }
        }
        if (!prepared.unchanged) prepared = prepareImage(path);
        progress.step();
    };
    // One file per task: decoding times differ by orders of magnitude between files.
    parallelForEach(batch.paths.size(), prepare);
    if (progress.cancelRequested()) return std::nullopt;
    return batch;
}

std::vector<DecodeEnd> decodeEachImageFile(
    std::span<const std::string> paths, PictureBudget& budget, WorkProgress& progress,
    const std::function<void(std::size_t, Image&&)>& keep,
    const std::function<std::optional<Image>(const std::string&)>& decode) {
    std::unordered_map<std::string_view, std::size_t> firstIndex;
    std::vector<std::size_t> distinct;
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (!paths[i].empty() && firstIndex.emplace(paths[i], i).second) distinct.push_back(i);
    }
    std::vector<DecodeEnd> ends(paths.size(), DecodeEnd::Unreadable);
    progress.start(distinct.size());
    parallelForEach(distinct.size(), [&](std::size_t k) {
        const std::size_t i = distinct[k];
        PictureScope scope(&budget);
        try {
            if (std::optional<Image> picture =
                    decode ? decode(paths[i]) : loadImageFile(paths[i])) {
                keep(i, std::move(*picture));
                ends[i] = DecodeEnd::Decoded;
            } else if (scope.memoryRanOut()) {
                ends[i] = DecodeEnd::OutOfMemory;
            }
        } catch (const std::bad_alloc&) {
            ends[i] = DecodeEnd::OutOfMemory;
        }
        progress.step();
    });
    for (std::size_t i = 0; i < paths.size(); ++i) {
        if (const auto first = firstIndex.find(paths[i]); first != firstIndex.end()) {
            ends[i] = ends[first->second];
        }
    }
    return ends;
}

}  // namespace vorlim
