#include "canvas/sharp_pictures.h"

#include <algorithm>
#include <optional>

#include "document/sprite_extras.h"
#include "image/codecs/image_codecs.h"
#include "image/image_ops.h"

namespace vorlim {

std::size_t SharpCache::bytesOf(const Key& key) {
    return static_cast<std::size_t>(std::get<1>(key)) * static_cast<std::size_t>(std::get<2>(key)) *
           4;
}

std::shared_ptr<const Image> SharpCache::find(const Key& key) {
    const auto found = index_.find(key);
    if (found == index_.end()) return nullptr;
    lru_.splice(lru_.begin(), lru_, found->second);
    return lru_.front().image;
}

void SharpCache::insert(Key key, std::shared_ptr<const Image> image) {
    if (index_.contains(key)) return;
    bytesHeld_ += bytesOf(key);
    lru_.push_front({key, std::move(image)});
    index_.emplace(std::move(key), lru_.begin());
    while (bytesHeld_ > budgetBytes_ && lru_.size() > 1) {
        bytesHeld_ -= bytesOf(lru_.back().key);
        index_.erase(lru_.back().key);
        lru_.pop_back();
    }
}

SharpPictures::SharpPictures(Options options)
    : budgetBytes_(options.budgetBytes),
      decode_(options.decode ? std::move(options.decode) : ImageDecoder(loadSpritePicture)),
      onReady_(std::move(options.onReady)),
      cache_(options.budgetBytes),
      worker_([this] { work(); }) {}

SharpPictures::~SharpPictures() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
        queue_.clear();
    }
    changed_.notify_all();
    worker_.join();
}

std::shared_ptr<const Image> SharpPictures::find(const std::string& path, int width, int height,
                                                 const std::shared_ptr<const Image>& preview) {
    if (width <= 0 || height <= 0) return nullptr;
    Key key{path, width, height, preview};
    if (std::shared_ptr<const Image> image = cache_.find(key)) return image;
    if (failed_.contains({path, preview})) return nullptr;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    if (bytes <= budgetBytes_ / kLargestShare) wanted_.push_back(std::move(key));
    return nullptr;
}

void SharpPictures::startWanted() {
    std::sort(wanted_.begin(), wanted_.end());
    wanted_.erase(std::unique(wanted_.begin(), wanted_.end()), wanted_.end());
    {
        const std::lock_guard lock(mutex_);
        queue_.clear();
        for (Key& key : wanted_) {
            // What the worker is making or has made meanwhile is not made twice.
            const bool underWay =
                key == making_ || std::any_of(finished_.begin(), finished_.end(),
                                              [&](const Made& m) { return m.key == key; });
            if (!underWay) queue_.push_back(std::move(key));
        }
    }
    wanted_.clear();
    changed_.notify_all();
}

bool SharpPictures::collectFinished() {
    std::vector<Made> made;
    {
        const std::lock_guard lock(mutex_);
        made.swap(finished_);
        finishedBytes_ = 0;
    }
    changed_.notify_all();
    bool arrived = false;
    for (Made& m : made) {
        // A file that does not decode keeps its preview.
        if (!m.image) {
            failed_.emplace(std::get<0>(m.key), std::get<3>(m.key));
            continue;
        }
        if (cache_.contains(m.key)) continue;
        cache_.insert(std::move(m.key), std::move(m.image));
        arrived = true;
    }
    return arrived;
}

void SharpPictures::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] {
        return stopping_ || (!busy_ && (queue_.empty() || finishedBytes_ >= budgetBytes_));
    });
}

void SharpPictures::work() {
    // Sprites of one file usually come together (sorted by path): its decoding is kept for them.
    std::string decodedPath;
    std::optional<Image> decoded;
    std::unique_lock lock(mutex_);
    while (true) {
        // Pictures nobody collects (a modal dialog is open, say) must not pile up past the budget.
        changed_.wait(
            lock, [&] { return stopping_ || (!queue_.empty() && finishedBytes_ < budgetBytes_); });
        if (stopping_) return;
        Key key = std::move(queue_.front());
        queue_.pop_front();
        making_ = key;
        busy_ = true;
        lock.unlock();

        const auto& [path, width, height, preview] = key;
        if (path != decodedPath) {
            decoded = decode_(path);
            decodedPath = path;
        }
        std::shared_ptr<const Image> image;
        if (decoded) {
            if (std::optional<Image> scaled = resampleMitchell(*decoded, width, height)) {
                image = std::make_shared<const Image>(std::move(*scaled));
            }
        }

        lock.lock();
        // One call per batch: the caller collects everything finished by then.
        const bool first = finished_.empty();
        if (image) finishedBytes_ += image->pixels.size();
        finished_.push_back({std::move(key), std::move(image)});
        making_.reset();
        busy_ = false;
        const bool idle = queue_.empty();
        lock.unlock();
        if (first && onReady_) onReady_();
        changed_.notify_all();
        lock.lock();
        if (idle) {
            // Nothing more is wanted for now: the full-size image need not stay.
            decoded.reset();
            decodedPath.clear();
        }
    }
}

}  // namespace vorlim
