#pragma once

#include <cstddef>
#include <list>
#include <memory>
#include <optional>
#include <unordered_map>

#include "document/image.h"

namespace vorlim {

// Hands out a thumbnail scaled to a sprite's drawn size.
class ThumbnailScaler {
  public:
    virtual ~ThumbnailScaler() = default;
    // The scaled image, valid until the next call; nullptr when it cannot be made.
    virtual const Image* scaled(const std::shared_ptr<const Image>& thumbnail, int width,
                                int height) = 0;
};

// Scales afresh on every call and keeps only the last result.
class UncachedScaler final : public ThumbnailScaler {
  public:
    const Image* scaled(const std::shared_ptr<const Image>& thumbnail, int width,
                        int height) override;

  private:
    std::optional<Image> last_;
};

// Keeps scaled thumbnails, least recently used dropped first once over the memory budget.
class ScaledThumbnailCache final : public ThumbnailScaler {
  public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{256} << 20;
    // Failed scalings hold no pixels but still must not pile up.
    static constexpr std::size_t kMaxEntries = 1 << 16;

    explicit ScaledThumbnailCache(std::size_t budgetBytes = kDefaultBudgetBytes);
    const Image* scaled(const std::shared_ptr<const Image>& thumbnail, int width,
                        int height) override;
    std::size_t bytesHeld() const { return bytesHeld_; }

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
