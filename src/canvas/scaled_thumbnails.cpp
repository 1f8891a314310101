#include "canvas/scaled_thumbnails.h"

#include <functional>

#include "base/parallel_work.h"

namespace vorlim {

void DirectDrawer::draw(Image& picture, const std::shared_ptr<const Image>& thumbnail, int x, int y,
                        int width, int height, const PixelRect& clip) {
    drawImageScaled(picture, *thumbnail, x, y, width, height, BlendRule::Canvas, clip);
}

ScaledThumbnailCache::ScaledThumbnailCache(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}

std::size_t ScaledThumbnailCache::KeyHash::operator()(const Key& k) const {
    std::size_t h = std::hash<const Image*>{}(k.source);
    h ^= std::hash<int>{}(k.width) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    h ^= std::hash<int>{}(k.height) + 0x9e3779b97f4a7c15ULL + (h << 6) + (h >> 2);
    return h;
}

void ScaledThumbnailCache::draw(Image& picture, const std::shared_ptr<const Image>& thumbnail,
                                int x, int y, int width, int height, const PixelRect& clip) {
    // Already at its drawn size (a sharp picture, say): blended as it is, however large.
    if (thumbnail->width == width && thumbnail->height == height) {
        blendImage(picture, *thumbnail, x, y, BlendRule::Canvas, clip);
        return;
    }
    if (std::int64_t{width} * std::int64_t{height} > kMaxCachedPixels) {
        drawImageScaled(picture, *thumbnail, x, y, width, height, BlendRule::Canvas, clip);
        return;
    }
    if (const Image* image = scaled(thumbnail, width, height)) {
        blendImage(picture, *image, x, y, BlendRule::Canvas, clip);
    }
}

std::size_t ScaledThumbnailCache::bytesOf(const Entry& entry) {
    return entry.image ? entry.image->pixels.size() : 0;
}

const Image* ScaledThumbnailCache::scaled(const std::shared_ptr<const Image>& thumbnail, int width,
                                          int height) {
    // A thumbnail drawn at its own size needs no copy.
    if (thumbnail->width == width && thumbnail->height == height) return thumbnail.get();

    const Key key{thumbnail.get(), width, height};
    if (auto found = index_.find(key); found != index_.end()) {
        lru_.splice(lru_.begin(), lru_, found->second);
        const Entry& entry = lru_.front();
        return entry.image ? &*entry.image : nullptr;
    }
    lru_.push_front(Entry{key, thumbnail, resampleMitchell(*thumbnail, width, height)});
    index_.emplace(key, lru_.begin());
    bytesHeld_ += bytesOf(lru_.front());
    evictBeyondBudget();
    const Entry& entry = lru_.front();
    return entry.image ? &*entry.image : nullptr;
}

void ScaledThumbnailCache::prepare(const std::vector<Request>& requests) {
    std::vector<Entry> made;
    std::unordered_map<Key, std::size_t, KeyHash> wanted;
    for (const Request& r : requests) {
        if (!r.thumbnail || r.width <= 0 || r.height <= 0) continue;
        if (std::int64_t{r.width} * r.height > kMaxCachedPixels) continue;
        if (r.thumbnail->width == r.width && r.thumbnail->height == r.height) continue;
        const Key key{r.thumbnail.get(), r.width, r.height};
        if (index_.contains(key) || !wanted.emplace(key, made.size()).second) continue;
        made.push_back(Entry{key, r.thumbnail, std::nullopt});
    }
    auto scale = [&](std::size_t i) {
        Entry& entry = made[i];
        entry.image = resampleMitchell(*entry.source, entry.key.width, entry.key.height);
    };
    parallelForEach(made.size(), scale);
    for (Entry& entry : made) {
        lru_.push_front(std::move(entry));
        index_.emplace(lru_.front().key, lru_.begin());
        bytesHeld_ += bytesOf(lru_.front());
    }
    evictBeyondBudget();
}

void ScaledThumbnailCache::Reader::draw(Image& picture,
                                        const std::shared_ptr<const Image>& thumbnail, int x, int y,
                                        int width, int height, const PixelRect& clip) {
    if (thumbnail->width == width && thumbnail->height == height) {
        blendImage(picture, *thumbnail, x, y, BlendRule::Canvas, clip);
        return;
    }
    const auto found = cache_.index_.find(Key{thumbnail.get(), width, height});
    if (found == cache_.index_.end()) {
        drawImageScaled(picture, *thumbnail, x, y, width, height, BlendRule::Canvas, clip);
    } else if (const std::optional<Image>& image = found->second->image) {
        blendImage(picture, *image, x, y, BlendRule::Canvas, clip);
    }
}

void ScaledThumbnailCache::evictBeyondBudget() {
    // The newest entry stays even when it alone exceeds the budget: it is about to be drawn.
    while ((bytesHeld_ > budgetBytes_ || lru_.size() > kMaxEntries) && lru_.size() > 1) {
        const Entry& oldest = lru_.back();
        bytesHeld_ -= bytesOf(oldest);
        index_.erase(oldest.key);
        lru_.pop_back();
    }
}

}  // namespace vorlim
