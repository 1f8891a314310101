#include "app/sprite_icons.h"

#include "document/imaging/image_ops.h"

namespace vorlim {

const Image* SpriteIconCache::iconFor(const std::shared_ptr<const Image>& thumbnail, int side) {
    if (!thumbnail || side <= 0 || thumbnail->width <= 0 || thumbnail->height <= 0) return nullptr;
    Entry& entry = icons_[thumbnail.get()];
    // An expired entry under the same address belongs to an earlier, released thumbnail.
    if (entry.thumbnail.expired() || entry.side != side) {
        entry.thumbnail = thumbnail;
        entry.side = side;
        std::optional<Image> scaled = resampleMitchell(*thumbnail, side, side);
        entry.icon = scaled ? std::make_unique<Image>(std::move(*scaled)) : nullptr;
    }
    return entry.icon.get();
}

void SpriteIconCache::dropReleased() {
    std::erase_if(icons_, [](const auto& item) { return item.second.thumbnail.expired(); });
}

}  // namespace vorlim
