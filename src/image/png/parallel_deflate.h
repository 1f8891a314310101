#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace vorlim {

// The data is deflated in pieces of this size (unless the settings say otherwise), each on its
// own core. A constant, so that the pieces, and with them the compressed bytes, never depend on
// the number of threads. Smaller pieces cost size, as every boundary ends a deflate block early,
// but a few hundredths of a per cent at this size; larger ones leave threads idle at the end of
// a sheet while the last few finish.
inline constexpr std::size_t kDeflateChunkBytes = 256 * 1024;

// Data of at least kLargeDataChunks of these has enough pieces of this size to keep every core
// busy, and ends half as many blocks early: a few tenths of a per cent on art that compresses
// to almost nothing.
inline constexpr std::size_t kLargeDeflateChunkBytes = 512 * 1024;
inline constexpr std::size_t kLargeDataChunks = 64;

// The pieces for `size` bytes of data, fixed by the size alone.
constexpr std::size_t deflateChunkBytesFor(std::size_t size) {
    return size >= kLargeDataChunks * kLargeDeflateChunkBytes ? kLargeDeflateChunkBytes
                                                              : kDeflateChunkBytes;
}

// Fills `out` with the bytes [offset, offset + out.size()) of the data to compress. Called from
// several threads at once, for overlapping ranges too.
using DeflateSource = std::function<void(std::size_t offset, std::span<std::uint8_t> out)>;

// The compressed stream of one chunk: the first also holds the zlib header, the last also the
// Adler-32 trailer.
using DeflatePiece = std::vector<std::uint8_t>;

// Receives the pieces in stream order, one call at a time; returns false to stop.
using DeflateSink = std::function<bool(DeflatePiece&& piece)>;

// Levels 0 (stored) to 9 as zlib's; above 9 libdeflate's slower, smaller ones.
inline constexpr int kMostDeflateLevel = 12;

struct DeflateSettings {
    int level = 9;  // 0 to kMostDeflateLevel
    // zlib's Z_FILTERED strategy, which suits data run through PNG's predicting filters.
    bool filteredData = false;
    // Each chunk also deflated in the other ways that win on some data, the smallest kept, for a
    // few per cent.
    bool thorough = false;
    // zlib's larger blocks, fewer code tables: smaller for data of one byte a pixel (palette,
    // grey), larger for RGBA.
    bool largerBlocks = false;
    // kDeflateChunkBytes, or another constant: the bytes depend on it.
    std::size_t chunkBytes = kDeflateChunkBytes;
};

// The raw deflate size of `data` at a fast level: a cheap measure of how well it compresses, to
// compare ways of preparing the same data.
std::size_t quickDeflatedBytes(std::span<const std::uint8_t> data);

// Writes one zlib stream (32 KiB window) of `size` source bytes, the way pigz does: every chunk
// is deflated on its own and ended on a byte with an empty stored block, the last one finished;
// the Adler-32 values of the chunks are combined. A chunk that compresses poorly goes through
// libdeflate, fast but blind to the chunk before; one that compresses well through zlib with the
// 32 KiB before it as preset dictionary. The pieces joined inflate like any zlib stream. Returns
// false when `size` is 0, the level is out of range, memory is short or the sink refused a piece.
bool deflateInChunks(std::size_t size, const DeflateSource& source, DeflateSettings settings,
                     const DeflateSink& sink);

}  // namespace vorlim
