#include "document/image_batch.h"

#include <tbb/parallel_for.h>

#include <new>
#include <unordered_set>

#include "document/codecs/image_codecs.h"
#include "document/imaging/image_ops.h"
#include "document/tbb_handoff.h"
#include "document/worker_threads.h"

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

}  // namespace

void KeptImages::offer(const std::string& path, Image&& image) {
    const std::lock_guard lock(mutex_);
    const std::size_t bytes = image.pixels.size();
    if (bytes > budgetBytes_ - bytes_ || images_.contains(path)) return;
    try {
        images_.emplace(path, std::move(image));
        bytes_ += bytes;
    } catch (const std::bad_alloc&) {
    }
}

std::optional<Image> KeptImages::take(const std::string& path) {
    const std::lock_guard lock(mutex_);
    const auto it = images_.find(path);
    if (it == images_.end()) return std::nullopt;
    std::optional<Image> image = std::move(it->second);
    bytes_ -= image->pixels.size();
    images_.erase(it);
    return image;
}

PreparedImage prepareImage(const std::string& path, Previews previews, KeptImages* keep) {
    PreparedImage prepared;
    // Stamped before reading: a change made while we read shows as a different stamp later.
    prepared.stamp = fileStamp(path);
    std::optional<Image> full = loadImageFile(path);
    if (!full) return prepared;
    CachedImage& entry = prepared.entry.emplace();
    entry.width = full->width;
    entry.height = full->height;
    if (previews == Previews::Make) entry.thumbnail = makePreview(*full);
    if (keep) keep->offer(path, std::move(*full));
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
                                        const ImageStamps& known, Previews previews,
                                        WorkProgress& progress, KeptImages* keep) {
    ImageBatch batch;
    batch.paths = distinctPaths(paths);
    batch.images.resize(batch.paths.size());
    progress.start(batch.paths.size());

    auto prepare = [&](std::size_t i) {
        takenOver();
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
        if (!prepared.unchanged) prepared = prepareImage(path, previews, keep);
        progress.step();
        handedOver();
    };
    if (workerThreads() == 1) {
        for (std::size_t i = 0; i < batch.paths.size(); ++i) prepare(i);
    } else {
        handedOver();
        // One file per task: decoding times differ by orders of magnitude between files.
        tbb::parallel_for(std::size_t{0}, batch.paths.size(), std::size_t{1}, prepare,
                          tbb::simple_partitioner());
        takenOver();
    }
    if (progress.cancelRequested()) return std::nullopt;
    return batch;
}

}  // namespace vorlim
