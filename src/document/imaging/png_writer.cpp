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

// Takes the parts of the file in order; false once it cannot take more.
using ByteSink = std::function<bool(std::vector<std::uint8_t>&& part)>;

const std::vector<std::uint8_t> kSignature = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

void putBigEndian(std::uint8_t* to, std::uint32_t value) {
    to[0] = static_cast<std::uint8_t>(value >> 24);
    to[1] = static_cast<std::uint8_t>(value >> 16);
    to[2] = static_cast<std::uint8_t>(value >> 8);
    to[3] = static_cast<std::uint8_t>(value);
}

// Frames `data` in place as a PNG chunk: length and type before it, the CRC after it.
void frameAsChunk(const char (&type)[5], std::vector<std::uint8_t>& data) {
    std::array<std::uint8_t, 8> head{};
    putBigEndian(head.data(), static_cast<std::uint32_t>(data.size()));
    std::copy(type, type + 4, head.begin() + 4);
    data.insert(data.begin(), head.begin(), head.end());
    const auto crc = static_cast<std::uint32_t>(
        crc32(crc32(0, nullptr, 0), data.data() + 4, static_cast<uInt>(data.size() - 4)));
    data.resize(data.size() + 4);
    putBigEndian(data.data() + data.size() - 4, crc);
}

bool isEncodable(const Image& image, const PngOptions& options) {
    return image.width > 0 && image.height > 0 &&
           image.pixels.size() == image.rowBytes() * static_cast<std::size_t>(image.height) &&
           options.level >= 0 && options.level <= 9;
}

// Every compressed chunk becomes one IDAT chunk, framed on the thread that compressed it.
bool encodeInto(const Image& image, int level, bool adaptive, const ByteSink& sink) {
    std::vector<std::uint8_t> header(13);
    putBigEndian(header.data(), static_cast<std::uint32_t>(image.width));
    putBigEndian(header.data() + 4, static_cast<std::uint32_t>(image.height));
    header[8] = 8;  // bits per channel
    header[9] = 6;  // colour type RGBA; compression, filter method and interlace stay 0
    frameAsChunk("IHDR", header);
    if (!sink(std::vector(kSignature)) || !sink(std::move(header))) return false;

    const FilteredRows rows(image, adaptive);
    const bool deflated = deflateInChunks(
        rows.size(),
        [&rows](std::size_t offset, std::span<std::uint8_t> out) { rows.copy(offset, out); },
        {.level = level, .filteredData = adaptive},
        [](DeflatePiece& piece) { frameAsChunk("IDAT", piece); },
        [&sink](DeflatePiece&& idat) { return sink(std::move(idat)); });
    std::vector<std::uint8_t> end;
    frameAsChunk("IEND", end);
    return deflated && sink(std::move(end));
}

// Collects the parts of the file and joins them at the end, which copies each byte once. Refuses
// parts once the file would outgrow `limit` bytes.
class MemorySink {
  public:
    explicit MemorySink(std::size_t limit = SIZE_MAX) : limit_(limit) {}

    bool operator()(std::vector<std::uint8_t>&& part) {
        if (size_ + part.size() > limit_) return false;
        size_ += part.size();
        parts_.push_back(std::move(part));
        return true;
    }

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
    std::vector<std::vector<std::uint8_t>> parts_;
    std::size_t size_ = 0;
    std::size_t limit_;
};

std::optional<std::vector<std::uint8_t>> encodeToMemory(const Image& image, int level,
                                                        bool adaptive,
                                                        std::size_t limit = SIZE_MAX) {
    MemorySink memory(limit);
    try {
        if (!encodeInto(image, level, adaptive, std::ref(memory))) return std::nullopt;
        return memory.joined();
    } catch (const std::bad_alloc&) {
        return std::nullopt;
    }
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
    // Stops as soon as the adaptive file would be no smaller: it never holds more than the
    // unfiltered file does.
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
        const ByteSink sink = [&file](std::vector<std::uint8_t>&& part) {
            return file.write(part.data(), part.size());
        };
        if (smallest) return file.write(smallest->data(), smallest->size());
        return encodeInto(image, options.level, options.filter == PngFilter::Adaptive, sink);
    });
}

}  // namespace vorlim
