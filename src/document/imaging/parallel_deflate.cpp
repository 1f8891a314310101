/*
 * Compresses a byte range into one zlib stream on several threads. deflateInChunks cuts the range
 * into chunks, a parallel pipeline stage deflates each one with its own RawDeflater, and a serial
 * in-order stage passes the pieces to the sink. The pieces can simply be joined because each is
 * raw deflate data ending on a byte boundary, with the zlib header put before chunk 0 and the
 * checksum after the last chunk. Both the running checksum and the sink depend on that delivery
 * order.
 */
#include "document/imaging/parallel_deflate.h"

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

#include "document/parallel_work.h"
#include "document/worker_threads.h"

namespace vorlim {

namespace {

constexpr std::size_t kDictionaryBytes = 32 * 1024;
constexpr int kWindowBits = 15;
constexpr int kMemoryLevel = 8;

struct CompressedChunk {
    std::vector<std::uint8_t> bytes;
    uLong adler = 0;
    std::size_t sourceBytes = 0;
    bool last = false;
};

class RawDeflater {
  public:
    explicit RawDeflater(const DeflateSettings& settings) {
        // Negative window bits make zlib emit raw deflate data with no header or trailer, which
        // would otherwise turn up in the middle of the joined stream.
        ready_ = deflateInit2(&stream_, settings.level, Z_DEFLATED, -kWindowBits, kMemoryLevel,
                              settings.filteredData ? Z_FILTERED : Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~RawDeflater() {
        if (ready_) deflateEnd(&stream_);
    }
    RawDeflater(const RawDeflater&) = delete;
    RawDeflater& operator=(const RawDeflater&) = delete;

    // Has to come before deflateAll. The dictionary bytes are not written to the output; matches
    // may point back into them, which works because a decoder has already produced those bytes
    // from the preceding chunks.
    bool setDictionary(std::span<const std::uint8_t> dictionary) {
        return ready_ && deflateSetDictionary(&stream_, dictionary.data(),
                                              static_cast<uInt>(dictionary.size())) == Z_OK;
    }

    // Deflates all of `input`, ended with `flush`, appending the output to `out`.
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
            // A sync flush has no end status of its own, so it counts as finished when the input
            // is used up and output room is left; a full buffer may mean that zlib still holds
            // pending bytes.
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

std::optional<CompressedChunk> compressChunk(std::size_t size, std::size_t index,
                                             const DeflateSource& source,
                                             const DeflateSettings& settings) {
    // Chunk 0 has begin 0 and so no dictionary; later chunks reread up to 32 KiB of source before
    // begin. Both parts are fetched as one block, the data starting at input[dictionaryBytes].
    const std::size_t begin = index * kDeflateChunkBytes;
    const std::size_t end = std::min(size, begin + kDeflateChunkBytes);
    const std::size_t dictionaryBytes = std::min(begin, kDictionaryBytes);
    std::vector<std::uint8_t> input(dictionaryBytes + end - begin);
    source(begin - dictionaryBytes, input);
    const std::span<const std::uint8_t> dictionary(input.data(), dictionaryBytes);
    const std::span<const std::uint8_t> data(input.data() + dictionaryBytes, end - begin);

    RawDeflater deflater(settings);
    if (!dictionary.empty() && !deflater.setDictionary(dictionary)) return std::nullopt;
    CompressedChunk chunk;
    // Z_SYNC_FLUSH ends a chunk on a byte boundary without marking the final block; Z_FINISH marks
    // it, so it is kept for the last chunk.
    if (!deflater.deflateAll(data, end == size ? Z_FINISH : Z_SYNC_FLUSH, chunk.bytes)) {
        return std::nullopt;
    }
    chunk.adler = adler32(adler32(0, nullptr, 0), data.data(), static_cast<uInt>(data.size()));
    chunk.sourceBytes = data.size();
    chunk.last = end == size;
    return chunk;
}

// The two header bytes zlib itself writes for this level with a 32 KiB window.
std::array<std::uint8_t, 2> zlibHeader(int level) {
    // The top two bits of the second byte hold the level class, and the 16-bit header must be a
    // multiple of 31. Level 6: 0x7880 is 30848, remainder 3, so 28 is added and the bytes are 0x78
    // 0x9C.
    const unsigned levelFlags = level < 2 ? 0 : level < 6 ? 1 : level == 6 ? 2 : 3;
    unsigned header = (0x78U << 8) | (levelFlags << 6);
    header += 31 - header % 31;
    return {static_cast<std::uint8_t>(header >> 8), static_cast<std::uint8_t>(header)};
}

}  // namespace

// source is called from several threads at once, sink by one at a time and in stream order. On
// false the sink may already have received part of the stream. An empty range is refused, since it
// has no chunk to carry the header and trailer.
bool deflateInChunks(std::size_t size, const DeflateSource& source, DeflateSettings settings,
                     const DeflateSink& sink) {
    if (size == 0 || settings.level < 0 || settings.level > 9) return false;

    const std::size_t chunks = (size + kDeflateChunkBytes - 1) / kDeflateChunkBytes;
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
        // Runs in the serial stage, so adler needs no lock. At the last chunk it covers the whole
        // input and is appended big-endian.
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
        // Live chunk numbers form a consecutive run no longer than liveChunks, so no two share a
        // slot: with 8 slots, chunk 8 reuses slot 0 only after chunk 0 has been delivered.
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
