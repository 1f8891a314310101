#include "document/imaging/png_writer.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <new>
#include <span>

#include "document/imaging/parallel_deflate.h"
#include "document/imaging/png_filters.h"
#include "document/io/file_write.h"

namespace vorlim {

namespace {

using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;

// libpng's IDAT size; readers take any, but there is no reason to differ.
constexpr std::size_t kIdatBytes = 8192;

constexpr std::array<std::uint8_t, 8> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void putBigEndian(std::uint8_t* to, std::uint32_t value) {
    to[0] = static_cast<std::uint8_t>(value >> 24);
    to[1] = static_cast<std::uint8_t>(value >> 16);
    to[2] = static_cast<std::uint8_t>(value >> 8);
    to[3] = static_cast<std::uint8_t>(value);
}

bool writeChunk(const ByteSink& sink, const char (&type)[5], std::span<const std::uint8_t> data) {
    std::array<std::uint8_t, 8> head{};
    putBigEndian(head.data(), static_cast<std::uint32_t>(data.size()));
    std::copy(type, type + 4, head.begin() + 4);
    uLong crc = crc32(0, head.data() + 4, 4);
    // Not with an empty chunk's null pointer: crc32 would answer its initial value.
    if (!data.empty()) crc = crc32(crc, data.data(), static_cast<uInt>(data.size()));
    std::array<std::uint8_t, 4> tail{};
    putBigEndian(tail.data(), static_cast<std::uint32_t>(crc));
    return sink(head) && (data.empty() || sink(data)) && sink(tail);
}

// Cuts the zlib stream into IDAT chunks of kIdatBytes, the last one shorter.
class IdatWriter {
  public:
    explicit IdatWriter(const ByteSink& sink) : sink_(sink) {}

    bool append(std::span<const std::uint8_t> bytes) {
        while (!bytes.empty()) {
            const std::size_t take = std::min(kIdatBytes - filled_, bytes.size());
            std::copy_n(bytes.begin(), take, buffer_.begin() + static_cast<long>(filled_));
            filled_ += take;
            bytes = bytes.subspan(take);
            if (filled_ == kIdatBytes && !flush()) return false;
        }
        return true;
    }

    bool flush() {
        if (filled_ == 0) return true;
        const std::size_t size = filled_;
        filled_ = 0;
        return writeChunk(sink_, "IDAT", std::span(buffer_).first(size));
    }

  private:
    const ByteSink& sink_;
    std::array<std::uint8_t, kIdatBytes> buffer_{};
    std::size_t filled_ = 0;
};

bool isEncodable(const Image& image, const PngOptions& options) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == image.rowBytes() * static_cast<std::size_t>(image.height) &&
           options.level >= 0 && options.level <= 9;
}

bool encodeInto(const Image& image, int level, bool adaptive, const ByteSink& sink) {
    std::array<std::uint8_t, 13> header{};
    putBigEndian(header.data(), static_cast<std::uint32_t>(image.width));
    putBigEndian(header.data() + 4, static_cast<std::uint32_t>(image.height));
    header[8] = 8;  // bits per channel
    header[9] = 6;  // colour type RGBA; compression, filter method and interlace stay 0
    if (!sink(kSignature) || !writeChunk(sink, "IHDR", header)) return false;

    const FilteredRows rows(image, adaptive);
    IdatWriter idat(sink);
    const bool deflated = deflateInChunks(
        rows.size(),
        [&rows](std::size_t offset, std::span<std::uint8_t> out) { rows.copy(offset, out); },
        {.level = level, .filteredData = adaptive},
        [&idat](std::span<const std::uint8_t> bytes) { return idat.append(bytes); });
    return deflated && idat.flush() && writeChunk(sink, "IEND", {});
}

// Collects the file in memory, refusing to grow past `limit` bytes.
class MemorySink {
  public:
    explicit MemorySink(std::size_t limit = SIZE_MAX) : limit_(limit) {}

    bool operator()(std::span<const std::uint8_t> data) {
        if (bytes.size() + data.size() > limit_) return false;
        try {
            bytes.insert(bytes.end(), data.begin(), data.end());
        } catch (const std::bad_alloc&) {
            return false;
        }
        return true;
    }

    std::vector<std::uint8_t> bytes;

  private:
    std::size_t limit_;
};

std::optional<std::vector<std::uint8_t>> encodeToMemory(const Image& image, int level,
                                                        bool adaptive,
                                                        std::size_t limit = SIZE_MAX) {
    MemorySink memory(limit);
    if (!encodeInto(image, level, adaptive, std::ref(memory))) return std::nullopt;
    return std::move(memory.bytes);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> encodePng(const Image& image, const PngOptions& options) {
    if (!isEncodable(image, options)) return std::nullopt;
    if (options.filter != PngFilter::Smallest) {
        return encodeToMemory(image, options.level, options.filter == PngFilter::Adaptive);
    }
    std::optional<std::vector<std::uint8_t>> unfiltered =
        encodeToMemory(image, options.level, false);
    if (!unfiltered) return std::nullopt;
    // Stops as soon as the adaptive file would be no smaller, so at most two smaller-than-None
    // files are ever held.
    std::optional<std::vector<std::uint8_t>> adaptive =
        encodeToMemory(image, options.level, true, unfiltered->size() - 1);
    return adaptive ? std::move(adaptive) : std::move(unfiltered);
}

bool writePngFile(const Image& image, const std::string& path, const PngOptions& options) {
    if (!isEncodable(image, options)) return false;
    std::optional<std::vector<std::uint8_t>> smallest;
    if (options.filter == PngFilter::Smallest) {
        smallest = encodePng(image, options);
        if (!smallest) return false;
    }
    return writeFileAtomically(path, [&](FileSink& file) {
        const ByteSink sink = [&file](std::span<const std::uint8_t> bytes) {
            try {
                return file.write(bytes.data(), bytes.size());
            } catch (const std::bad_alloc&) {
                return false;
            }
        };
        if (smallest) return sink(*smallest);
        return encodeInto(image, options.level, options.filter == PngFilter::Adaptive, sink);
    });
}

}  // namespace vorlim
