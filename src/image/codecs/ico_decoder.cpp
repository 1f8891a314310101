#include "image/codecs/bmp_decoder.h"
#include "image/codecs/byte_reader.h"
#include "image/codecs/png_decoder.h"

namespace vorlim::codecs {
namespace {

constexpr std::size_t kDirectoryAt = 6;
constexpr std::size_t kEntrySize = 16;

struct Candidate {
    Bytes data;
    bool png = false;
    std::int64_t pixels = 0;
    int bitCount = 0;
};

// Measures an entry by what its data declares: directories often disagree with it.
bool measure(Bytes data, Candidate& c) {
    c.data = data;
    int width = 0, height = 0;
    if (looksLikePng(data)) {
        c.png = true;
        if (!pngSize(data, width, height)) return false;
        c.bitCount = 32;
    } else if (!iconDibSize(data, width, height, c.bitCount)) {
        return false;
    }
    c.pixels = std::int64_t{width} * height;
    return true;
}

}  // namespace

bool looksLikeIco(Bytes bytes) {
    // Reserved 0, type 1 (icon) or 2 (cursor), at least one entry.
    const ByteReader r(bytes);
    bool ok = true;
    const unsigned reserved = r.u16(0, ok), type = r.u16(2, ok), count = r.u16(4, ok);
    return ok && reserved == 0 && (type == 1 || type == 2) && count > 0 &&
           r.has(kDirectoryAt, count * kEntrySize);
}

std::optional<Image> decodeIco(Bytes bytes) {
    if (!looksLikeIco(bytes)) return std::nullopt;
    const ByteReader r(bytes);
    bool ok = true;
    const std::size_t count = r.u16(4, ok);
    // The largest entry wins, then the deepest; among equals the first, as Windows picks.
    std::optional<Candidate> best;
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = kDirectoryAt + i * kEntrySize;
        const std::size_t offset = r.u32(at + 12, ok);
        if (!ok || offset >= bytes.size()) continue;
        // The entry runs to the end of the file: writers often get its byte count wrong,
        // and the decoders stop where the entry's own header says it ends.
        Candidate c;
        if (!measure(bytes.subspan(offset), c)) continue;
        if (!best || c.pixels > best->pixels ||
            (c.pixels == best->pixels && c.bitCount > best->bitCount))
            best = c;
    }
    if (!best) return std::nullopt;
    return best->png ? decodePng(best->data) : decodeIconDib(best->data);
}

}  // namespace vorlim::codecs
