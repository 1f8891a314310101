#pragma once

#include <cstddef>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "document/document.h"
#include "document/long_work.h"

namespace vorlim {

enum class Previews { Make, Skip };

// What one file gave, made away from any document: the cache entry ensureCachedImage would
// store (none when the file does not decode) and the file's stamp from before it was read.
struct PreparedImage {
    std::optional<CachedImage> entry;
    std::optional<FileStamp> stamp;
    // The file still had the stamp the caller knew, so it was not read; the caller's own entry
    // stands for it.
    bool unchanged = false;
};

// Full-size images kept from decoding a batch for a later use of the same files (a pack
// composes the files it has just measured), while they fit in a budget. Thread-safe.
class KeptImages {
  public:
    explicit KeptImages(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}
    // Keeps `image` for `path` when it fits in what is left of the budget.
    void offer(const std::string& path, Image&& image);
    // Hands over the image kept for `path` (once), or none.
    std::optional<Image> take(const std::string& path);

  private:
    std::mutex mutex_;
    std::unordered_map<std::string, Image> images_;
    std::size_t budgetBytes_;
    std::size_t bytes_ = 0;
};

// Decodes one file and makes its preview (unless skipped); the full image is offered to `keep`
// when given, and released otherwise.
PreparedImage prepareImage(const std::string& path, Previews previews, KeptImages* keep = nullptr);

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
                                        const ImageStamps& known, Previews previews,
                                        WorkProgress& progress, KeptImages* keep = nullptr);

}  // namespace vorlim
