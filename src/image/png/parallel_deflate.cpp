#include "image/png/parallel_deflate.h"

#include <libdeflate.h>
#include <tbb/parallel_pipeline.h>
#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "base/parallel_work.h"
#include "base/worker_threads.h"

namespace vorlim {

namespace {

constexpr std::size_t kDictionaryBytes = 32 * 1024;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;
constexpr int kLargerBlocksMemoryLevel = 9;
constexpr int kZlibMostLevel = 9;

struct CompressedChunk {
    std::vector<std::uint8_t> bytes;
    std::uint32_t adler = 0;
    std::size_t sourceBytes = 0;
    bool last = false;
};

// One compressor per thread and level, kept: setting one up costs more than a small chunk's
// deflate.
libdeflate_compressor* compressorFor(int level) {
    struct Cached {
        libdeflate_compressor* compressor = nullptr;
        Cached() = default;
        Cached(const Cached&) = delete;
        Cached& operator=(const Cached&) = delete;
        ~Cached() { libdeflate_free_compressor(compressor); }
    };
    thread_local std::array<Cached, kMostDeflateLevel + 1> cached;
    Cached& slot = cached.at(static_cast<std::size_t>(level));
    if (!slot.compressor) slot.compressor = libdeflate_alloc_compressor(level);
    return slot.compressor;
}

// Where the last block of a whole raw deflate stream begins and how many bits of its last byte
// are padding, found by inflating it: libdeflate tells neither.
struct StreamEnd {
    std::size_t lastBlockBit = 0;
    int paddingBits = 0;
};

std::optional<StreamEnd> findStreamEnd(std::span<std::uint8_t> stream, std::size_t sourceBytes) {
    z_stream inflater{};
    if (inflateInit2(&inflater, -kWindowBits) != Z_OK) return std::nullopt;
    std::vector<std::uint8_t> out(sourceBytes + 1);
    inflater.next_in = stream.data();
    inflater.avail_in = static_cast<uInt>(stream.size());
    inflater.next_out = out.data();
    inflater.avail_out = static_cast<uInt>(out.size());
    const auto bitsRead = [&] {
        return std::size_t{inflater.total_in} * 8 -
               static_cast<std::size_t>(inflater.data_type & 63);
    };
    StreamEnd end;
    bool lastBlockEnded = false;
    int status = Z_OK;
    // Z_BLOCK stops after every block: outside the last one, where another begins; after the
    // last one, with its padding still unread.
    while ((status = inflate(&inflater, Z_BLOCK)) == Z_OK) {
        if ((inflater.data_type & 128) == 0) continue;
        if ((inflater.data_type & 64) == 0) {
            end.lastBlockBit = bitsRead();
        } else {
            end.paddingBits = inflater.data_type & 63;
            lastBlockEnded = true;
        }
    }
    const bool whole = status == Z_STREAM_END && lastBlockEnded &&
                       inflater.total_in == stream.size() && inflater.total_out == sourceBytes;
    inflateEnd(&inflater);
    if (!whole || end.paddingBits > 7) return std::nullopt;
    return end;
}

// zlib, for chunks that compress well: what the chunk before holds matters most there.
class RawDeflater {
  public:
    RawDeflater(int level, int strategy, int memoryLevel) {
        ready_ = deflateInit2(&stream_, std::min(level, kZlibMostLevel), Z_DEFLATED, -kWindowBits,
                              memoryLevel, strategy) == Z_OK;
    }
    ~RawDeflater() {
        if (ready_) deflateEnd(&stream_);
    }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    bool setDictionary(std::span<const std::uint8_t> dictionary) {
        return ready_ && deflateSetDictionary(&stream_, dictionary.data(),
                                              static_cast<uInt>(dictionary.size())) == Z_OK;
    }

    // Deflates all of `input`, ended with `flush`, into `out`.
    bool deflateAll(std::span<const std::uint8_t> input, int flush,
                    std::vector<std::uint8_t>& out) {
        if (!ready_) return false;
        stream_.next_in = const_cast<Bytef*>(input.data());
        stream_.avail_in = static_cast<uInt>(input.size());
        out.resize(deflateBound(&stream_, static_cast<uLong>(input.size())) + 16);
        std::size_t written = 0;
        for (;;) {
            stream_.next_out = out.data() + written;
            stream_.avail_out = static_cast<uInt>(out.size() - written);
            const int status = deflate(&stream_, flush);
            written = out.size() - stream_.avail_out;
            const bool done = flush == Z_FINISH ? status == Z_STREAM_END
                                                : status == Z_OK && stream_.avail_in == 0 &&
                                                      stream_.avail_out != 0;
            if (done) break;
            // Stopping with room left means zlib could not go on.
            if (stream_.avail_out != 0) return false;
            out.resize(out.size() * 2);
        }
        out.resize(written);
        return true;
    }

  private:
    z_stream stream_{};
    bool ready_ = false;
};

// libdeflate, which is much faster than zlib on data that compresses poorly, takes no preset
// dictionary: its chunk starts afresh. Its whole stream ends in a final block.
bool compressAlone(std::span<const std::uint8_t> data, int level, std::vector<std::uint8_t>& out) {
    libdeflate_compressor* compressor = compressorFor(level);
    if (!compressor) return false;
    out.resize(libdeflate_deflate_compress_bound(compressor, data.size()) + 5);
    const std::size_t written =
        libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
    if (written == 0) return false;
    out.resize(written);
    return true;
}

// Unless `last`, the final mark of libdeflate's stream of `sourceBytes` is cleared and an empty
// stored block follows, as zlib's sync flush ends a chunk, so that the next chunk starts on a
// byte.
bool endAsChunk(std::vector<std::uint8_t>& out, std::size_t sourceBytes, bool last) {
    if (last) return true;
    const std::optional<StreamEnd> end = findStreamEnd(out, sourceBytes);
    if (!end) return false;
    out[end->lastBlockBit / 8] &= static_cast<std::uint8_t>(~(1U << (end->lastBlockBit % 8)));
    // The empty stored block's three header bits go into the padding where there is room.
    out.back() &= static_cast<std::uint8_t>((1U << (8 - end->paddingBits)) - 1);
    if (end->paddingBits < 3) out.push_back(0);
    out.insert(out.end(), {0x00, 0x00, 0xFF, 0xFF});
    return true;
}

bool deflateAlone(std::span<const std::uint8_t> data, int level, bool last,
                  std::vector<std::uint8_t>& out) {
    return compressAlone(data, level, out) && endAsChunk(out, data.size(), last);
}

// A chunk that libdeflate's fastest level shrinks below this share compresses well: zlib with
// the 32 KiB before it deflates it, as starting afresh would cost more than libdeflate saves.
// Data that compresses poorly gains little from what came before, and there libdeflate is
// several times faster than zlib. A chunk judged whole that compresses at all goes through zlib
// too, the smaller kept: gradients and soft alpha edges shrink by a few per cent more under
// zlib's longer search. Where libdeflate leaves more than half, a stretch of the chunk tells
// first whether that search pays: on noise it finds nothing libdeflate missed and would only
// triple the time.
constexpr std::size_t kWellCompressedShare = 2;
constexpr std::size_t kCompressesIn32 = 31;
// zlib must beat libdeflate on the stretch by 1 part in this many.
constexpr std::size_t kZlibGainParts = 64;
constexpr std::size_t kProbeShare = 32;
constexpr std::size_t kProbeBytes = 64 * 1024;
constexpr int kPoorDataLevel = 1;
constexpr int kNearOptimalLevel = 10;
// Its fastest level misjudges pixel art, whose matches it finds too few of.
constexpr int kQuickLevel = 3;

// The thorough settings judge a chunk by its start alone.
bool compressesWell(std::span<const std::uint8_t> data) {
    libdeflate_compressor* fastest = compressorFor(kPoorDataLevel);
    if (!fastest) return false;
    const std::span<const std::uint8_t> probe = data.first(std::min(data.size(), kProbeBytes));
    std::vector<std::uint8_t> out(probe.size() / kWellCompressedShare);
    return libdeflate_deflate_compress(fastest, probe.data(), probe.size(), out.data(),
                                       out.size()) != 0;
}

bool deflateWithHistory(std::span<const std::uint8_t> dictionary,
                        std::span<const std::uint8_t> data, int level, int strategy,
                        int memoryLevel, bool last, std::vector<std::uint8_t>& out) {
    RawDeflater deflater(level, strategy, memoryLevel);
    return (dictionary.empty() || deflater.setDictionary(dictionary)) &&
           deflater.deflateAll(data, last ? Z_FINISH : Z_SYNC_FLUSH, out);
}

// Whether zlib beats libdeflate's fastest level on a stretch of a thirty-second from the middle
// of the chunk that `input` ends with, a short history before it: zlib's history costs about as
// much as the stretch, and the stretch says it about as well as the whole.
bool zlibSearchPays(std::span<const std::uint8_t> input, std::size_t chunkBytes, int level,
                    int strategy, int memoryLevel) {
    const std::size_t stretch = std::max<std::size_t>(1, chunkBytes / kProbeShare);
    const std::size_t begin = input.size() - chunkBytes / 2;
    const std::size_t history = std::min(begin, stretch);
    const std::span<const std::uint8_t> probe =
        input.subspan(begin, std::min(stretch, input.size() - begin));
    std::vector<std::uint8_t> alone;
    std::vector<std::uint8_t> searched;
    if (!compressAlone(probe, kPoorDataLevel, alone) ||
        !deflateWithHistory(input.subspan(begin - history, history), probe, level, strategy,
                            memoryLevel, false, searched)) {
        return true;
    }
    return searched.size() * kZlibGainParts < alone.size() * (kZlibGainParts - 1);
}

// Which of the slow ways the thorough settings at zlib's best level take for a chunk, judged on
// a sixteenth from its middle: libdeflate's near-optimal parsing costs five to eight times its
// level 9 and wins by a tenth on flat and smooth art, but on some filtered art by nothing or
// less than nothing; Huffman codes alone win only on grainy photos, where they come within a
// few per cent of level 9 on the stretch.
struct ThoroughWays {
    bool nearOptimal = true;
    bool huffmanOnly = true;
};
constexpr std::size_t kThoroughProbeShare = 16;
// Near-optimal parsing must beat level 9 on the stretch by 1 part in this many.
constexpr std::size_t kNearOptimalGainParts = 100;
// Huffman codes alone may lose to level 9 on the stretch by up to 1 part in this many.
constexpr std::size_t kHuffmanLossParts = 20;

ThoroughWays thoroughWays(std::span<const std::uint8_t> input, std::size_t chunkBytes, int level) {
    if (chunkBytes < kThoroughProbeShare * kProbeBytes) return {};
    const std::size_t stretch = std::max<std::size_t>(1, chunkBytes / kThoroughProbeShare);
    const std::size_t begin = input.size() - chunkBytes / 2 - stretch / 2;
    const std::span<const std::uint8_t> probe =
        input.subspan(begin, std::min(stretch, input.size() - begin));
    std::vector<std::uint8_t> plain;
    std::vector<std::uint8_t> nearOptimal;
    std::vector<std::uint8_t> huffman;
    if (!compressAlone(probe, level, plain) ||
        !compressAlone(probe, kNearOptimalLevel, nearOptimal) ||
        !deflateWithHistory({}, probe, level, Z_HUFFMAN_ONLY, kLargerBlocksMemoryLevel, false,
                            huffman)) {
        return {};
    }
    return {
        .nearOptimal =
            nearOptimal.size() * kNearOptimalGainParts < plain.size() * (kNearOptimalGainParts - 1),
        .huffmanOnly = huffman.size() * kHuffmanLossParts < plain.size() * (kHuffmanLossParts + 1)};
}

// Every chunk is deflated on its own, the way pigz does, in one or more ways, the smallest kept.
// The last chunk, often short and where what came before weighs the most, goes both through
// libdeflate and zlib; so does a chunk that compresses well above zlib's levels, where
// libdeflate alone often wins all the same. Thorough settings below zlib's best level take zlib's
// default strategy, which beats Z_FILTERED on flat art, and also try Huffman codes alone (in
// larger blocks), which win on grainy photos.
std::optional<CompressedChunk> compressChunk(std::size_t size, std::size_t index,
                                             const DeflateSource& source,
                                             const DeflateSettings& settings) {
    const std::size_t begin = index * settings.chunkBytes;
    const std::size_t end = std::min(size, begin + settings.chunkBytes);
    const std::size_t dictionaryBytes = std::min(begin, kDictionaryBytes);
    std::vector<std::uint8_t> input(dictionaryBytes + end - begin);
    source(begin - dictionaryBytes, input);
    const std::span<const std::uint8_t> dictionary(input.data(), dictionaryBytes);
    const std::span<const std::uint8_t> data(input.data() + dictionaryBytes, end - begin);

    CompressedChunk chunk;
    chunk.last = end == size;
    chunk.adler = libdeflate_adler32(1, data.data(), data.size());
    chunk.sourceBytes = data.size();
    const auto keepSmaller = [&chunk](std::vector<std::uint8_t>&& candidate) {
        if (chunk.bytes.empty() || candidate.size() < chunk.bytes.size()) {
            chunk.bytes = std::move(candidate);
        }
    };
    const auto tryZlib = [&](int strategy, int memoryLevel) {
        std::vector<std::uint8_t> candidate;
        if (!deflateWithHistory(dictionary, data, settings.level, strategy, memoryLevel, chunk.last,
                                candidate)) {
            return false;
        }
        keepSmaller(std::move(candidate));
        return true;
    };
    // Thorough settings at zlib's best level or above take libdeflate's near-optimal parsing,
    // which beats zlib's best by several per cent on filtered art, and Huffman codes alone (in
    // larger blocks), which win on grainy photos. Unfiltered rows of more than a byte a pixel go
    // through zlib with the 32 KiB before the chunk too, as what came before repeats in flat art;
    // after adaptive filters (smooth art) or on a byte a pixel (a palette, grey) zlib lost to
    // libdeflate by more than that history is worth. At zlib's best level a stretch of the chunk
    // tells first which of the slow ways can win (thoroughWays).
    if (settings.thorough && settings.level >= kZlibMostLevel) {
        const ThoroughWays ways = settings.level == kZlibMostLevel
                                      ? thoroughWays(input, data.size(), settings.level)
                                      : ThoroughWays{};
        std::vector<std::uint8_t> alone;
        if (!deflateAlone(
                data,
                ways.nearOptimal ? std::max(settings.level, kNearOptimalLevel) : settings.level,
                chunk.last, alone)) {
            return std::nullopt;
        }
        keepSmaller(std::move(alone));
        if (!settings.largerBlocks && !settings.filteredData &&
            !tryZlib(Z_DEFAULT_STRATEGY, kMemoryLevel)) {
            return std::nullopt;
        }
        if (ways.huffmanOnly && !tryZlib(Z_HUFFMAN_ONLY, kLargerBlocksMemoryLevel)) {
            return std::nullopt;
        }
        return chunk;
    }
    // Otherwise the whole chunk goes through libdeflate's fastest level first, which is what a
    // chunk that compresses poorly keeps: a sheet's rows change from sprite to empty space and
    // back within a chunk, so its start says little of the rest.
    const bool judgedWhole =
        !settings.thorough && settings.level >= kPoorDataLevel && settings.level <= kZlibMostLevel;
    std::vector<std::uint8_t> fastest;
    if (judgedWhole && !compressAlone(data, kPoorDataLevel, fastest)) return std::nullopt;
    const int strategy =
        settings.filteredData && !settings.thorough ? Z_FILTERED : Z_DEFAULT_STRATEGY;
    const int memoryLevel = settings.largerBlocks ? kLargerBlocksMemoryLevel : kMemoryLevel;
    const bool well =
        judgedWhole
            ? fastest.size() * 32 < data.size() * kCompressesIn32 &&
                  (fastest.size() < data.size() / kWellCompressedShare ||
                   zlibSearchPays(input, data.size(), settings.level, strategy, memoryLevel))
            : compressesWell(data);
    const bool both = chunk.last || (well && (judgedWhole || settings.level > kZlibMostLevel));
    if (!well || both) {
        // On data that compresses poorly libdeflate's fastest level is also about its smallest:
        // a longer search for matches finds none worth their codes.
        const int level =
            (!well || (judgedWhole && !chunk.last)) && settings.level <= kZlibMostLevel
                ? std::min(settings.level, kPoorDataLevel)
                : settings.level;
        std::vector<std::uint8_t> alone;
        if (level == kPoorDataLevel && !fastest.empty()) {
            alone = std::move(fastest);
            if (!endAsChunk(alone, data.size(), chunk.last)) return std::nullopt;
        } else if (!deflateAlone(data, level, chunk.last, alone)) {
            return std::nullopt;
        }
        keepSmaller(std::move(alone));
    }
    if ((well || both) && !tryZlib(strategy, memoryLevel)) return std::nullopt;
    if (settings.thorough && settings.level > 0 &&
        !tryZlib(Z_HUFFMAN_ONLY, kLargerBlocksMemoryLevel)) {
        return std::nullopt;
    }
    return chunk;
}

// The two header bytes zlib itself writes for this level with a 32 KiB window.
std::array<std::uint8_t, 2> zlibHeader(int level) {
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78U << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

}  // namespace

std::size_t quickDeflatedBytes(std::span<const std::uint8_t> data) {
    libdeflate_compressor* compressor = compressorFor(kQuickLevel);
    if (!compressor) return data.size();
    std::vector<std::uint8_t> out(libdeflate_deflate_compress_bound(compressor, data.size()));
    const std::size_t written =
        libdeflate_deflate_compress(compressor, data.data(), data.size(), out.data(), out.size());
    return written == 0 ? data.size() : written;
}

bool deflateInChunks(std::size_t size, const DeflateSource& source, DeflateSettings settings,
                     const DeflateSink& sink) {
    if (size == 0 || settings.level < 0 || settings.level > kMostDeflateLevel ||
        settings.chunkBytes == 0) {
        return false;
    }

    const std::size_t chunks = (size + settings.chunkBytes - 1) / settings.chunkBytes;
    std::atomic<bool> failed = false;
    std::size_t next = 0;
    uLong adler = adler32(0, nullptr, 0);
    // Bounds the chunks held at once while keeping every thread busy behind a slow one.
    const auto liveChunks = static_cast<std::size_t>(4 * workerThreads());

    const auto compress = [&](std::size_t index) -> std::shared_ptr<CompressedChunk> {
        if (failed) return nullptr;
        std::optional<CompressedChunk> chunk = compressChunk(size, index, source, settings);
        if (!chunk) return nullptr;
        if (index == 0) {
            const std::array<std::uint8_t, 2> header = zlibHeader(settings.level);
            chunk->bytes.insert(chunk->bytes.begin(), header.begin(), header.end());
        }
        return std::make_shared<CompressedChunk>(std::move(*chunk));
    };
    const auto deliver = [&](const std::shared_ptr<CompressedChunk>& chunk) {
        if (failed) return;
        if (!chunk) {
            failed = true;
            return;
        }
        adler = adler32_combine(adler, chunk->adler, static_cast<z_off_t>(chunk->sourceBytes));
        if (chunk->last) {
            for (const int shift : {24, 16, 8, 0}) {
                chunk->bytes.push_back(static_cast<std::uint8_t>(adler >> shift));
            }
        }
        if (!sink(std::move(chunk->bytes))) failed = true;
    };
    // Only chunk numbers pass through the pipeline, each chunk waiting in its slot (never more
    // live chunks than slots), and every stage marks what it takes over and hands on, so that
    // ThreadSanitizer sees the order TBB gives (see parallel_work.h).
    std::vector<std::shared_ptr<CompressedChunk>> slots(liveChunks);
    const auto issue = [&](tbb::flow_control& control) -> std::size_t {
        takenOver();
        if (next == chunks || failed) control.stop();
        const std::size_t index = next++;
        handedOver();
        return index;
    };
    const auto compressInSlot = [&](std::size_t index) {
        takenOver();
        slots[index % liveChunks] = compress(index);
        handedOver();
        return index;
    };
    const auto deliverFromSlot = [&](std::size_t index) {
        takenOver();
        deliver(std::exchange(slots[index % liveChunks], nullptr));
        handedOver();
    };
    try {
        const auto stages =
            tbb::make_filter<void, std::size_t>(tbb::filter_mode::serial_in_order, issue) &
            tbb::make_filter<std::size_t, std::size_t>(tbb::filter_mode::parallel, compressInSlot) &
            tbb::make_filter<std::size_t, void>(tbb::filter_mode::serial_in_order, deliverFromSlot);
        handedOver();
        tbb::parallel_pipeline(liveChunks, stages);
        takenOver();
    } catch (const std::bad_alloc&) {
        return false;
    }
    return !failed;
}

}  // namespace vorlim
