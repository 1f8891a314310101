#include "document/sprite_sources.h"

#include <tbb/parallel_pipeline.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <new>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "base/parallel_work.h"
#include "base/worker_threads.h"
#include "document/sprite_extras.h"
#include "image/codecs/image_codecs.h"

namespace vorlim {

namespace {

// Every distinct file's decoded image, kept from its first sprite to its last while the budget
// allows.
class SourceShelf {
  public:
    SourceShelf(std::span<const std::string> paths, const ImageDecoder& decode,
                std::size_t keptBytes)
        : decode_(decode), keptLimit_(keptBytes) {
        for (const std::string& path : paths) ++entries_[path].usesLeft;
    }

    // The image for the next sprite of `path`; null when the file does not decode. Callers for
    // different paths run at once; those for one path wait for each other.
    std::shared_ptr<const Image> take(const std::string& path) {
        // The map is complete before the first call, so finding in it is safe on any thread.
        Entry& entry = entries_.find(path)->second;
        const std::lock_guard lock(entry.mutex);
        --entry.usesLeft;
        std::shared_ptr<const Image> image = entry.kept;
        if (!image && !entry.failed) {
            image = decodeOnce(path, entry);
            if (image && entry.usesLeft > 0) keep(entry, image);
        }
        if (entry.usesLeft == 0) release(entry);
        return image;
    }

  private:
    struct Entry {
        std::mutex mutex;
        std::size_t usesLeft = 0;
        bool failed = false;
        std::shared_ptr<const Image> kept;
    };

    std::shared_ptr<const Image> decodeOnce(const std::string& path, Entry& entry) {
        std::optional<Image> decoded = decode_ ? decode_(path) : loadSpritePicture(path);
        if (!decoded) {
            entry.failed = true;
            return nullptr;
        }
        try {
            return std::make_shared<const Image>(std::move(*decoded));
        } catch (const std::bad_alloc&) {
            return nullptr;
        }
    }

    void keep(Entry& entry, const std::shared_ptr<const Image>& image) {
        const std::size_t bytes = image->pixels.size();
        if (keptBytes_.fetch_add(bytes) + bytes > keptLimit_) {
            keptBytes_.fetch_sub(bytes);
            return;
        }
        entry.kept = image;
    }

    void release(Entry& entry) {
        if (!entry.kept) return;
        keptBytes_.fetch_sub(entry.kept->pixels.size());
        entry.kept.reset();
    }

    const ImageDecoder& decode_;
    const std::size_t keptLimit_;
    std::unordered_map<std::string_view, Entry> entries_;
    std::atomic<std::size_t> keptBytes_{0};
};

struct DecodedSprite {
    std::size_t index = 0;
    std::shared_ptr<const Image> source;
    std::optional<SpritePiece> piece;
};

}  // namespace

bool forEachSpriteSource(std::span<const std::string> paths, const SpriteSourceSteps& steps,
                         const WorkProgress* progress) {
    SourceShelf shelf(paths, steps.decode, steps.keptBytes);
    auto fetch = [&](std::size_t index) {
        DecodedSprite sprite{index, shelf.take(paths[index]), std::nullopt};
        if (sprite.source && steps.prepare) sprite.piece = steps.prepare(index, *sprite.source);
        return sprite;
    };
    auto cancelled = [&] { return progress && progress->cancelRequested(); };

    const auto threads = static_cast<std::size_t>(workerThreads());
    if (threads <= 1) {
        for (std::size_t i = 0; i < paths.size(); ++i) {
            if (cancelled()) return false;
            DecodedSprite sprite = fetch(i);
            steps.draw(sprite.index, sprite.source, sprite.piece);
        }
        return true;
    }

    // Only sprite numbers pass through the pipeline; each in-flight sprite's image waits in its
    // own slot (the pipeline never holds more sprites than slots). The first stage's count is
    // read and written by one stage at a time, but on changing threads.
    const std::size_t tokens = kSpritesAheadPerThread * threads;
    std::vector<DecodedSprite> slots(tokens);
    std::atomic<std::size_t> next{0};
    std::atomic<bool> stopped{false};
    auto issue = [&](tbb::flow_control& control) -> std::size_t {
        const std::size_t index = next.load();
        if (index == paths.size() || cancelled()) {
            stopped = index != paths.size();
            control.stop();
            return 0;
        }
        next = index + 1;
        return index;
    };
    auto decode = [&](std::size_t index) {
        takenOver();
        slots[index % tokens] = fetch(index);
        handedOver();
        return index;
    };
    auto draw = [&](std::size_t index) {
        takenOver();
        DecodedSprite sprite = std::move(slots[index % tokens]);
        steps.draw(sprite.index, sprite.source, sprite.piece);
        handedOver();
    };
    const auto stages =
        tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order, issue) &
        tbb::make_filter<std::size_t, std::size_t>(tbb::filter_mode::parallel, decode) &
        tbb::make_filter<std::size_t, void>(tbb::filter_mode::serial_in_order, draw);
    handedOver();
    tbb::parallel_pipeline(tokens, stages);
    takenOver();
    return !stopped;
}

}  // namespace vorlim
