/*
 * Finds a kept picture by path and stamp under the mutex, but decodes outside it so a slow file
 * does not hold up other threads.
 */
#include "app/decoded_images.h"

#include "image/codecs/image_codecs.h"

namespace vorlim {

namespace {

// A failed decode counts as 0 bytes, so it is remembered even when the budget is full.
std::uint64_t bytesOf(const std::shared_ptr<const Image>& image) {
    return image ? image->pixels.size() : 0;
}

}  // namespace

std::optional<Image> DecodedImages::read(const std::string& path) {
    const std::optional<FileStamp> stamp = fileStamp(path);
    if (!stamp) return std::nullopt;
    {
        const std::lock_guard lock(mutex_);
        if (const auto found = kept_.find(path); found != kept_.end()) {
            if (found->second.stamp == *stamp) {
                if (!found->second.image) return std::nullopt;
                return *found->second.image;
            }
            used_ -= bytesOf(found->second.image);
            kept_.erase(found);
        }
    }
    std::optional<Image> decoded = loadImageFile(path);
    // A file rewritten while it was read is read again next time.
    if (fileStamp(path) != stamp) return decoded;
    auto image = decoded ? std::make_shared<const Image>(*decoded) : nullptr;
    const std::lock_guard lock(mutex_);
    // Two threads may decode the same path at once; the first to get here keeps its picture, so
    // used_ counts each path once.
    if (used_ + bytesOf(image) <= budget_ && !kept_.contains(path)) {
        used_ += bytesOf(image);
        kept_.emplace(path, Kept{*stamp, std::move(image)});
    }
    return decoded;
}

}  // namespace vorlim
