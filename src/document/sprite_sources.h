#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "base/long_work.h"
#include "image/image.h"

namespace vorlim {

// A picture ready to be put down, and where its top-left corner goes.
struct SpritePiece {
    Image image;
    int left = 0;
    int top = 0;
};

using ImageDecoder = std::function<std::optional<Image>(const std::string& path)>;

inline constexpr std::size_t kKeptSourceBytes = std::size_t{256} << 20;

struct SpriteSourceSteps {
    // Any thread, several at once: what `draw` will put down for sprite `index` (the scaled
    // visible part, say), or none to leave the work to `draw`. May be empty.
    std::function<std::optional<SpritePiece>(std::size_t index, const Image& source)> prepare;
    // One call at a time, in sprite order. `source` is null when the sprite's file did not
    // decode (a copy keeps the image for longer); `piece` is what `prepare` made.
    std::function<void(std::size_t index, const std::shared_ptr<const Image>& source,
                       std::optional<SpritePiece>& piece)>
        draw;
    // Reads one file; loadSpritePicture when empty.
    ImageDecoder decode;
    // Decoded images kept for later sprites of the same file stay under this many bytes; beyond
    // it a file is decoded again when it is next needed.
    std::size_t keptBytes = kKeptSourceBytes;
};

// How many sprites per worker thread may be decoded and prepared ahead of the one being drawn.
// Many: sprites are drawn in order, and one that is slow to scale keeps every thread behind it
// idle once all of them are taken.
inline constexpr std::size_t kSpritesAheadPerThread = 8;

// Decodes the file of every sprite (`paths[i]` is sprite i's) and hands the images to `steps` in
// sprite order. Each distinct path is decoded once, a file that fails included, as long as the
// kept images fit in `steps.keptBytes`. Decoding and `prepare` run on every worker thread, at
// most kSpritesAheadPerThread sprites per thread ahead of `draw`; with one worker thread
// everything runs in order on this one. Before each sprite it checks `progress` (which may be
// null) for a cancel and returns false when it stopped for one; it makes no progress steps itself.
bool forEachSpriteSource(std::span<const std::string> paths, const SpriteSourceSteps& steps,
                         const WorkProgress* progress);

}  // namespace vorlim
