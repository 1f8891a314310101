#pragma once

#include <memory>
#include <unordered_map>
#include <vector>

#include "image/image.h"

namespace vorlim {

// Small list icons scaled from the cache's thumbnails, kept per thumbnail so that rebuilding the
// list on every keystroke does not resample every icon again.
class SpriteIconCache {
  public:
    // The thumbnail stretched to side x side; null when it cannot be scaled.
    const Image* iconFor(const std::shared_ptr<const Image>& thumbnail, int side);

    // Scales the icons of `thumbnails` that are missing on every worker thread, so that a list
    // of many new sprites only looks them up.
    void prepare(const std::vector<std::shared_ptr<const Image>>& thumbnails, int side);

    // Forgets the icons of thumbnails that no longer exist.
    void dropReleased();

  private:
    struct Entry {
        std::weak_ptr<const Image> thumbnail;
        int side = 0;
        std::unique_ptr<Image> icon;  // null: the thumbnail could not be scaled
    };
    static bool holds(const Entry& entry, int side);

    std::unordered_map<const Image*, Entry> icons_;
};

}  // namespace vorlim
