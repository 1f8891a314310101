#pragma once

#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

#include "image/image_ops.h"

namespace vorlim {

// Draws a thumbnail scaled to a sprite's drawn size, blended with the canvas rule.
class ThumbnailDrawer {
  public:
    virtual ~ThumbnailDrawer() = default;
    // Requires width > 0 and height > 0.
    virtual void draw(Image& picture, const std::shared_ptr<const Image>& thumbnail, int x, int y,
                      int width, int height, const PixelRect& clip) = 0;
};

// Scales only the visible part, afresh on every call.
class DirectDrawer final : public ThumbnailDrawer {
  public:
    void draw(Image& picture, const std::shared_ptr<const Image>& thumbnail, int x, int y,
              int width, int height, const PixelRect& clip) override;
};

// Keeps scaled thumbnails, least recently used dropped first once over the memory budget.
class ScaledThumbnailCache final : public ThumbnailDrawer {
  public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{256} << 20;
    // Failed scalings hold no pixels but still must not pile up.
    static constexpr std::size_t kMaxEntries = 1 << 16;

    // Larger scalings are drawn part by part instead: a sprite blown up far beyond the canvas
    // must not cost its whole scaled image.
    static constexpr std::int64_t kMaxCachedPixels = std::int64_t{1} << 21;

    explicit ScaledThumbnailCache(std::size_t budgetBytes = kDefaultBudgetBytes);
    void draw(Image& picture, const std::shared_ptr<const Image>& thumbnail, int x, int y,
              int width, int height, const PixelRect& clip) override;
    // The whole scaled image, valid until the next call; nullptr when it cannot be made.
    const Image* scaled(const std::shared_ptr<const Image>& thumbnail, int width, int height);

    struct Request {
        std::shared_ptr<const Image> thumbnail;
        int width = 0;
        int height = 0;
    };
    // Scales what `requests` need and the cache lacks on every worker thread, so that a repaint
    // of many new sprites only blends. What `draw` would not cache is left out.
    void prepare(const std::vector<Request>& requests);
    std::size_t bytesHeld() const { return bytesHeld_; }

    // What `draw` would draw, from the cache as it stands and without changing it, so that
    // several threads may draw at once: a scaling it lacks is made for the visible part alone.
    class Reader final : public ThumbnailDrawer {
      public:
        explicit Reader(const ScaledThumbnailCache& cache) : cache_(cache) {}
        void draw(Image& picture, const std::shared_ptr<const Image>& thumbnail, int x, int y,
                  int width, int height, const PixelRect& clip) override;

      private:
        const ScaledThumbnailCache& cache_;
    };

  private:
    struct Key {
        const Image* source;
        int width;
        int height;
        friend bool operator==(const Key&, const Key&) = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& k) const;
    };
    struct Entry {
        Key key;
        std::shared_ptr<const Image> source;  // pins the address used in the key
        std::optional<Image> image;           // none when scaling failed
    };
    using Lru = std::list<Entry>;

    static std::size_t bytesOf(const Entry& entry);
    void evictBeyondBudget();

    std::size_t budgetBytes_;
    std::size_t bytesHeld_ = 0;
    Lru lru_;  // most recently used first
    std::unordered_map<Key, Lru::iterator, KeyHash> index_;
};

}  // namespace vorlim
