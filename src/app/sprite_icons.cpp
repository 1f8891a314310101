#include "app/sprite_icons.h"

#include "base/parallel_work.h"
#include "image/image_ops.h"

namespace vorlim {

namespace {

bool scalable(const std::shared_ptr<const Image>& thumbnail, int side) {
    return thumbnail && side > 0 && thumbnail->width > 0 && thumbnail->height > 0;
}

std::unique_ptr<Image> scaledIcon(const Image& thumbnail, int side) {
    std::optional<Image> scaled = resampleMitchell(thumbnail, side, side);
    return scaled ? std::make_unique<Image>(std::move(*scaled)) : nullptr;
}

}  // namespace

bool SpriteIconCache::holds(const Entry& entry, int side) {
    // An expired entry under the same address belongs to an earlier, released thumbnail.
    return !entry.thumbnail.expired() && entry.side == side;
}

const Image* SpriteIconCache::iconFor(const std::shared_ptr<const Image>& thumbnail, int side) {
    if (!scalable(thumbnail, side)) return nullptr;
    Entry& entry = icons_[thumbnail.get()];
    if (!holds(entry, side)) entry = {thumbnail, side, scaledIcon(*thumbnail, side)};
    return entry.icon.get();
}

void SpriteIconCache::prepare(const std::vector<std::shared_ptr<const Image>>& thumbnails,
                              int side) {
    std::vector<Entry*> missing;
    for (const std::shared_ptr<const Image>& thumbnail : thumbnails) {
        if (!scalable(thumbnail, side)) continue;
        Entry& entry = icons_[thumbnail.get()];
        if (holds(entry, side)) continue;
        entry = {thumbnail, side, nullptr};
        missing.push_back(&entry);
    }
    auto scale = [&](std::size_t i) {
        Entry& entry = *missing[i];
        entry.icon = scaledIcon(*entry.thumbnail.lock(), side);
    };
    parallelForEach(missing.size(), scale);
}

void SpriteIconCache::dropReleased() {
    std::erase_if(icons_, [](const auto& item) { return item.second.thumbnail.expired(); });
}

}  // namespace vorlim
