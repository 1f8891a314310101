#include "image/png/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <new>
#include <span>

#include "base/parallel_work.h"
#include "image/png/parallel_deflate.h"
#include "image/png/png_filters.h"
#include "image/png/png_reduce.h"
#include "io/file_write.h"

namespace vorlim {

namespace {

// Takes the parts of the file in order; false once it cannot take more.
using ByteSink = std::function<bool(std::vector<std::uint8_t>&& part)>;

const std::vector<std::uint8_t> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void putBigEndian(std::uint8_t* to, std::uint32_t value) {
    to[0] = static_cast<std::uint8_t>(value >> 24);
    to[1] = static_cast<std::uint8_t>(value >> 16);
    to[2] = static_cast<std::uint8_t>(value >> 8);
    to[3] = static_cast<std::uint8_t>(value);
}

// One PNG chunk: length, type, data, CRC.
std::vector<std::uint8_t> pngChunk(const char (&type)[5], std::span<const std::uint8_t> data) {
    std::vector<std::uint8_t> chunk(data.size() + 12);
    putBigEndian(chunk.data(), static_cast<std::uint32_t>(data.size()));
    std::copy(type, type + 4, chunk.begin() + 4);
    std::copy(data.begin(), data.end(), chunk.begin() + 8);
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(data.size() + 4)));
    putBigEndian(chunk.data() + 8 + data.size(), crc);
    return chunk;
}

// libpng's IDAT size; readers take any, but there is no reason to differ.
constexpr std::size_t kIdatBytes = 8192;

// Cuts the zlib stream into IDAT chunks of kIdatBytes, the last one shorter. Each chunk is
// gathered in place, between room for its length and type and its CRC.
class IdatWriter {
  public:
    explicit IdatWriter(const ByteSink& sink) : sink_(sink) { startChunk(); }

    bool append(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(kIdatBytes - dataBytes(), bytes.size());
            chunk_.insert(chunk_.end(), bytes.begin(), bytes.begin() + static_cast<long>(take));
            bytes = bytes.subspan(take);
            if (dataBytes() == kIdatBytes && !flush()) return false;
        }
        return true;
    }

    bool flush() {
        if (dataBytes() == 0) return true;
        putBigEndian(chunk_.data(), static_cast<std::uint32_t>(dataBytes()));
        const auto crc = static_cast<std::uint32_t>(
            crc32(crc32(0, nullptr, 0), chunk_.data() + 4, static_cast<uInt>(chunk_.size() - 4)));
        chunk_.resize(chunk_.size() + 4);
        putBigEndian(chunk_.data() + chunk_.size() - 4, crc);
        const bool taken = sink_(std::move(chunk_));
        startChunk();
        return taken;
    }

  private:
    static constexpr std::size_t kHeadBytes = 8;

    std::size_t dataBytes() const { return chunk_.size() - kHeadBytes; }
    void startChunk() {
        chunk_ = {0, 0, 0, 0, 'I', 'D', 'A', 'T'};
        chunk_.reserve(kHeadBytes + kIdatBytes + 4);
    }

    const ByteSink& sink_;
    std::vector<std::uint8_t> chunk_;
};

bool isEncodable(const Image& image, const PngOptions& options) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == image.rowBytes() * static_cast<std::size_t>(image.height) &&
           options.level >= 0 && options.level <= kMostDeflateLevel;
}

// The pixels in the form the file holds them: the image's own rows for RGBA, else packed anew.
struct PreparedPixels {
    // The smallest file was asked for: every chunk is deflated thoroughly too.
    bool optimized = false;
    int width = 0;
    PngPixelForm form;
    std::vector<std::uint8_t> packed;
    RawRows rows;
};

PreparedPixels prepare(const Image& image, bool optimize) {
    PreparedPixels prepared;
    prepared.optimized = optimize;
    prepared.width = image.width;
    if (optimize) prepared.form = smallestPixelForm(image);
    if (prepared.form.colourType == PngColourType::Rgba) {
        prepared.rows = RawRows::of(image);
        return prepared;
    }
    prepared.packed = packPixels(image, prepared.form);
    prepared.rows = {prepared.packed.data(), prepared.form.rowBytes(image.width), image.height,
                     prepared.form.filterStep()};
    return prepared;
}

// Fewer chunk ends for the smallest file, each costing a few dozen bytes, but enough chunks in
// a small sheet to keep several cores busy.
constexpr std::size_t kThoroughChunkBytes = 2 * 1024 * 1024;
constexpr std::size_t kThoroughChunksAtLeast = 8;
constexpr std::size_t kSmallestThoroughChunkBytes = 512 * 1024;

std::size_t thoroughChunkBytesFor(std::size_t size) {
    std::size_t bytes = kThoroughChunkBytes;
    while (bytes > kSmallestThoroughChunkBytes && size < kThoroughChunksAtLeast * bytes * 2) {
        bytes /= 2;
    }
    return bytes;
}

// PLTE, and tRNS up to the last colour that is not opaque, when there is one.
bool writePalette(const std::vector<Rgba8>& palette, const ByteSink& sink) {
    std::vector<std::uint8_t> colours;
    std::vector<std::uint8_t> alphas;
    for (const Rgba8& colour : palette) {
        colours.insert(colours.end(), {colour.r, colour.g, colour.b});
        if (colour.a != 255) alphas.push_back(colour.a);
    }
    return sink(pngChunk("PLTE", colours)) && (alphas.empty() || sink(pngChunk("tRNS", alphas)));
}

bool encodeInto(const PreparedPixels& pixels, int level, bool adaptive, const ByteSink& sink) {
    std::array<std::uint8_t, 13> header{};
    putBigEndian(header.data(), static_cast<std::uint32_t>(pixels.width));
    putBigEndian(header.data() + 4, static_cast<std::uint32_t>(pixels.rows.height));
    header[8] = static_cast<std::uint8_t>(pixels.form.bitDepth);
    // Compression, filter method and interlace stay 0.
    header[9] = static_cast<std::uint8_t>(pixels.form.colourType);
    if (!sink(std::vector(kSignature)) || !sink(pngChunk("IHDR", header))) return false;
    if (pixels.form.colourType == PngColourType::Palette &&
        !writePalette(pixels.form.palette, sink)) {
        return false;
    }

    const FilteredRows rows(pixels.rows, adaptive);
    IdatWriter idat(sink);
    // The smallest file spends no 12 bytes on every 8 KiB: one IDAT chunk per deflated piece.
    const DeflateSink toIdat = [&](DeflatePiece&& piece) {
        return pixels.optimized ? sink(pngChunk("IDAT", piece)) : idat.append(piece);
    };
    const bool deflated = deflateInChunks(
        rows.size(),
        [&rows](std::size_t offset, std::span<std::uint8_t> out) { rows.copy(offset, out); },
        {.level = level,
         .filteredData = adaptive,
         .thorough = pixels.optimized,
         .largerBlocks = pixels.optimized && pixels.form.filterStep() == 1,
         .chunkBytes = pixels.optimized ? thoroughChunkBytesFor(rows.size())
                                        : deflateChunkBytesFor(rows.size())},
        toIdat);
    return deflated && idat.flush() && sink(pngChunk("IEND", {}));
}

// Files encoded at once to keep the smallest: one that grows past the smallest finished so far
// stops there, as it cannot be kept. A tie goes on to the end, so that which file is kept never
// depends on the order they finish in.
class SmallestSoFar {
  public:
    void offer(std::size_t bytes) {
        std::size_t seen = smallest_.load();
        while (bytes < seen && !smallest_.compare_exchange_weak(seen, bytes)) {
        }
    }
    bool exceededBy(std::size_t bytes) const {
        return bytes > smallest_.load(std::memory_order_relaxed);
    }

  private:
    std::atomic<std::size_t> smallest_ = SIZE_MAX;
};

// Collects the parts of the file and joins them at the end, which copies each byte once.
class MemorySink {
  public:
    explicit MemorySink(const SmallestSoFar* rivals) : rivals_(rivals) {}

    bool operator()(std::vector<std::uint8_t>&& part) {
        size_ += part.size();
        parts_.push_back(std::move(part));
        outgrown_ = rivals_ && rivals_->exceededBy(size_);
        return !outgrown_;
    }

    bool outgrown() const { return outgrown_; }

    std::vector<std::uint8_t> joined() {
        std::vector<std::uint8_t> bytes;
        bytes.reserve(size_);
        for (std::vector<std::uint8_t>& part : parts_) {
            bytes.insert(bytes.end(), part.begin(), part.end());
            part = {};
        }
        return bytes;
    }

  private:
    const SmallestSoFar* rivals_;
    std::vector<std::vector<std::uint8_t>> parts_;
    std::size_t size_ = 0;
    bool outgrown_ = false;
};

// One of the files to keep the smallest of: none when encoding failed, empty when it was not
// made or outgrew the smallest so far.
using Candidate = std::optional<std::vector<std::uint8_t>>;

Candidate encodeToMemory(const PreparedPixels& pixels, int level, bool adaptive,
                         SmallestSoFar* rivals = nullptr) {
    MemorySink memory(rivals);
    if (!encodeInto(pixels, level, adaptive, std::ref(memory))) {
        return memory.outgrown() ? Candidate(std::in_place) : std::nullopt;
    }
    std::vector<std::uint8_t> bytes = memory.joined();
    if (rivals) rivals->offer(bytes.size());
    return bytes;
}

// The smaller, `first` on a tie.
Candidate smallerOf(Candidate&& first, Candidate&& second) {
    if (!first || !second) return std::nullopt;
    if (first->empty()) return std::move(second);
    if (second->empty() || first->size() <= second->size()) return std::move(first);
    return std::move(second);
}

// Both files are made at once: each has too few chunks to keep every core busy alone.
Candidate encodeSmallest(const PreparedPixels& pixels, int level, std::array<bool, 2> filters,
                         SmallestSoFar& rivals) {
    std::array<Candidate, 2> files = {Candidate(std::in_place), Candidate(std::in_place)};
    parallelForEach(files.size(), [&](std::size_t adaptive) {
        if (filters.at(adaptive)) {
            files[adaptive] = encodeToMemory(pixels, level, adaptive == 1, &rivals);
        }
    });
    return smallerOf(std::move(files[0]), std::move(files[1]));
}

// The smallest file deflates only the filtering that a quick deflate of a sample of the rows
// says can win: the thorough deflate costs ten times the quick one, whose sizes keep their order
// under it unless they lie within kFilterEstimateParts of each other. The sample is a band from
// every stretch of the rows, so that the sprites and the empty space of a sheet each weigh as
// much as in the whole.
constexpr std::size_t kFilterSampleBands = 16;
constexpr std::size_t kFilterSampleShare = 8;
constexpr std::size_t kFilterEstimateParts = 10;

std::size_t sampledDeflatedBytes(const PreparedPixels& pixels, bool adaptive) {
    const FilteredRows rows(pixels.rows, adaptive);
    const std::size_t stretch = (rows.size() + kFilterSampleBands - 1) / kFilterSampleBands;
    const std::size_t band = std::max<std::size_t>(1, stretch / kFilterSampleShare);
    std::array<std::size_t, kFilterSampleBands> sizes{};
    parallelForEach(kFilterSampleBands, [&](std::size_t k) {
        const std::size_t begin = std::min(rows.size(), k * stretch + (stretch - band) / 2);
        std::vector<std::uint8_t> sample(std::min(band, rows.size() - begin));
        if (sample.empty()) return;
        rows.copy(begin, sample);
        sizes.at(k) = quickDeflatedBytes(sample);
    });
    std::size_t total = 0;
    for (const std::size_t size : sizes) total += size;
    return total;
}

std::array<bool, 2> filtersThatCanWin(const PreparedPixels& pixels) {
    std::array<std::size_t, 2> estimates{};  // unfiltered, adaptive
    parallelForEach(estimates.size(), [&](std::size_t adaptive) {
        estimates.at(adaptive) = sampledDeflatedBytes(pixels, adaptive == 1);
    });
    const auto canWin = [&](std::size_t mine, std::size_t other) {
        return mine * kFilterEstimateParts <= other * (kFilterEstimateParts + 1);
    };
    return {canWin(estimates[0], estimates[1]), canWin(estimates[1], estimates[0])};
}

Candidate encodeAsAsked(const Image& image, const PngOptions& options, SmallestSoFar& rivals) {
    const PreparedPixels pixels = prepare(image, options.optimize);
    if (options.filter == PngFilter::Smallest) {
        return encodeSmallest(
            pixels, options.level,
            options.optimize ? filtersThatCanWin(pixels) : std::array<bool, 2>{true, true}, rivals);
    }
    return encodeToMemory(pixels, options.level, options.filter == PngFilter::Adaptive, &rivals);
}

// The smallest file is never larger than the plain one: a palette's table, or thorough
// settings that lose on some small sheet, would otherwise make it so. The plain file is filtered
// as asked, None where both were asked for.
std::optional<std::vector<std::uint8_t>> encodeOptimized(const Image& image,
                                                         const PngOptions& options) {
    std::array<Candidate, 2> files;  // optimized, plain
    PngOptions plain = options;
    plain.optimize = false;
    if (plain.filter == PngFilter::Smallest) plain.filter = PngFilter::None;
    SmallestSoFar rivals;
    parallelForEach(files.size(), [&](std::size_t k) {
        files[k] = encodeAsAsked(image, k == 0 ? options : plain, rivals);
    });
    return smallerOf(std::move(files[0]), std::move(files[1]));
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, const PngOptions& options) {
    if (!isEncodable(image, options)) return std::nullopt;
    try {
        if (options.optimize) return encodeOptimized(image, options);
        SmallestSoFar rivals;
        return encodeAsAsked(image, options, rivals);
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
}

bool writePng(const Image& image, FileSink& file, const PngOptions& options) {
    if (!isEncodable(image, options)) return false;
    if (options.filter == PngFilter::Smallest || options.optimize) {
        const std::optional<std::vector<std::uint8_t>> smallest = encodePng(image, options);
        return smallest && file.write(smallest->data(), smallest->size());
    }
    const ByteSink sink = [&file](std::vector<std::uint8_t>&& part) {
        return file.write(part.data(), part.size());
    };
    try {
        return encodeInto(prepare(image, false), options.level,
                          options.filter == PngFilter::Adaptive, sink);
    } catch (const std::bad_alloc&) {
        return false;
    }
}

bool writePngFile(const Image& image, const std::string& path, const PngOptions& options) {
    if (!isEncodable(image, options)) return false;
    return static_cast<bool>(
        writeFileAtomically(path, [&](FileSink& file) { return writePng(image, file, options); }));
}

}  // namespace vorlim
