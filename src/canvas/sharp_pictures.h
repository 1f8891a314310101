#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <utility>
#include <vector>

#include "document/sprite_sources.h"
#include "image/image.h"

namespace vorlim {

// Pictures by file, drawn size and preview, least recently used dropped first once their pixels
// exceed the budget. Each counts width x height x 4 bytes. The preview stands for the file's
// contents: a file changed and read again gets a new one, so its old pictures are not drawn.
class SharpCache {
  public:
    using Key = std::tuple<std::string, int, int, std::shared_ptr<const Image>>;

    explicit SharpCache(std::size_t budgetBytes) : budgetBytes_(budgetBytes) {}
    // Counted as used; null when absent.
    std::shared_ptr<const Image> find(const Key& key);
    bool contains(const Key& key) const { return index_.contains(key); }
    // The newest stays even alone over the budget: it is about to be drawn.
    void insert(Key key, std::shared_ptr<const Image> image);
    std::size_t bytesHeld() const { return bytesHeld_; }
    std::size_t size() const { return lru_.size(); }

  private:
    struct Entry {
        Key key;
        std::shared_ptr<const Image> image;
    };
    static std::size_t bytesOf(const Key& key);

    std::size_t budgetBytes_;
    std::size_t bytesHeld_ = 0;
    std::list<Entry> lru_;  // most recently used first
    std::map<Key, std::list<Entry>::iterator> index_;
};

// Sprites drawn from their source files rather than their previews: each file decoded and
// resampled once to the size the sprite is drawn at, on a thread of its own, and kept within a
// memory budget, the least recently drawn dropped first. Until a picture is made the canvas
// draws the preview.
class SharpPictures {
  public:
    static constexpr std::size_t kDefaultBudgetBytes = std::size_t{256} << 20;

    struct Options {
        std::size_t budgetBytes = kDefaultBudgetBytes;
        ImageDecoder decode;  // loadSpritePicture when empty
        // Called on the worker thread each time pictures are ready to collect.
        std::function<void()> onReady;
    };

    explicit SharpPictures(Options options);
    // Stops the worker after the picture it is making.
    ~SharpPictures();
    SharpPictures(const SharpPictures&) = delete;
    SharpPictures& operator=(const SharpPictures&) = delete;

    // The picture of `path` (whose preview is `preview`) at width x height when made (counted
    // as used); otherwise null, and the picture is wanted.
    std::shared_ptr<const Image> find(const std::string& path, int width, int height,
                                      const std::shared_ptr<const Image>& preview = nullptr);
    // Hands what was wanted since the last call to the worker, in place of what it had not yet
    // begun: only what is on the canvas now is made.
    void startWanted();
    // Takes the pictures made since the last call into the cache; true when any arrived.
    bool collectFinished();

    std::size_t bytesHeld() const { return cache_.bytesHeld(); }
    std::size_t budgetBytes() const { return budgetBytes_; }
    // Waits until the worker has nothing left to make, or waits itself for a collect.
    void waitUntilIdle();

    // A picture larger than this share of the budget is never made: the preview stays.
    static constexpr std::size_t kLargestShare = 8;

  private:
    using Key = SharpCache::Key;
    struct Made {
        Key key;
        std::shared_ptr<const Image> image;  // null when the file did not decode
    };

    void work();

    std::size_t budgetBytes_;
    ImageDecoder decode_;
    std::function<void()> onReady_;

    // Used on the caller's thread only.
    SharpCache cache_;
    std::vector<Key> wanted_;
    // Files (with the preview they had) that did not decode: not asked for again until read anew.
    std::set<std::pair<std::string, std::shared_ptr<const Image>>> failed_;

    // Shared with the worker.
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Key> queue_;
    std::vector<Made> finished_;
    // The pixels of finished_: past the budget the worker waits for a collect.
    std::size_t finishedBytes_ = 0;
    std::optional<Key> making_;
    bool busy_ = false;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace vorlim
