#include "hostile_images.h"

#include <zlib.h>

#include <random>
#include <string_view>
#include <utility>

namespace vorlim::test {
namespace {

void putLe(FileBytes& b, std::uint64_t v, int n) {
    for (int i = 0; i < n; ++i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void putBe(FileBytes& b, std::uint64_t v, int n) {
    for (int i = n - 1; i >= 0; --i) b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}
void append(FileBytes& b, const FileBytes& more) {
    b.insert(b.end(), more.begin(), more.end());
}

// JPEG marker segments.
FileBytes segment(std::uint8_t marker, const FileBytes& body) {
    FileBytes b;
    b.reserve(body.size() + 4);
    b.push_back(0xFF);
    b.push_back(marker);
    putBe(b, body.size() + 2, 2);
    append(b, body);
    return b;
}
FileBytes quantTable() {
    FileBytes body(65, 1);
    body[0] = 0;  // table 0, 8-bit entries
    return segment(0xDB, body);
}
FileBytes progressiveFrame(std::uint16_t side, int components) {
    FileBytes body = {8};
    putBe(body, side, 2);
    putBe(body, side, 2);
    body.push_back(static_cast<std::uint8_t>(components));
    for (int c = 1; c <= components; ++c) body.insert(body.end(), {std::uint8_t(c), 0x11, 0});
    return segment(0xC2, body);
}
// One Huffman table with a single 1-bit code for `symbol`.
FileBytes oneCodeTable(std::uint8_t tableClass, std::uint8_t symbol) {
    FileBytes body = {static_cast<std::uint8_t>(tableClass << 4), 1};
    body.resize(17, 0);
    body.push_back(symbol);
    return segment(0xC4, body);
}
FileBytes dcTable() {
    return oneCodeTable(0, 0x00);  // difference category 0
}
FileBytes acTable() {
    return oneCodeTable(1, 0xE0);  // a run of 2^14 empty blocks (and 14 extra bits)
}
FileBytes scan(int components, std::uint8_t first, std::uint8_t last) {
    FileBytes body;
    body.reserve(16);
    body.push_back(static_cast<std::uint8_t>(components));
    for (int c = 1; c <= components; ++c) {
        body.push_back(static_cast<std::uint8_t>(c));
        body.push_back(0);
    }
    body.push_back(first);
    body.push_back(last);
    body.push_back(0);
    return segment(0xDA, body);
}
const FileBytes kStartOfImage = {0xFF, 0xD8};
const FileBytes kEndOfImage = {0xFF, 0xD9};

void putPngChunk(FileBytes& b, std::string_view type, const FileBytes& data) {
    FileBytes chunk(type.begin(), type.end());
    append(chunk, data);
    putBe(b, data.size(), 4);
    append(b, chunk);
    putBe(b, crc32(0, chunk.data(), static_cast<uInt>(chunk.size())), 4);
}
FileBytes pngStart(std::uint32_t side, std::uint8_t depth, std::uint8_t colourType) {
    FileBytes b = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    FileBytes header;
    putBe(header, side, 4);
    putBe(header, side, 4);
    header.insert(header.end(), {depth, colourType, 0, 0, 0});
    putPngChunk(b, "IHDR", header);
    return b;
}
FileBytes deflated(const FileBytes& data) {
    uLongf size = compressBound(static_cast<uLong>(data.size()));
    FileBytes packed(size);
    compress2(packed.data(), &size, data.data(), static_cast<uLong>(data.size()), 9);
    packed.resize(size);
    return packed;
}

struct TiffTag {
    std::uint16_t tag;
    std::uint16_t type;  // 3 SHORT, 4 LONG
    std::uint32_t count;
    std::uint32_t value;
};
// A little-endian TIFF: the directory at 8 (tags in ascending order), `data` at `dataAt`.
FileBytes tiff(const std::vector<TiffTag>& tags, std::size_t dataAt, const FileBytes& data) {
    FileBytes b = {'I', 'I', 42, 0};
    putLe(b, 8, 4);
    putLe(b, tags.size(), 2);
    for (const TiffTag& t : tags) {
        putLe(b, t.tag, 2);
        putLe(b, t.type, 2);
        putLe(b, t.count, 4);
        putLe(b, t.value, t.type == 3 ? 2 : 4);
        if (t.type == 3) putLe(b, 0, 2);
    }
    putLe(b, 0, 4);
    b.resize(dataAt, 0);
    append(b, data);
    return b;
}

}  // namespace

FileBytes junk(std::size_t count) {
    std::mt19937 random(7);
    FileBytes b(count);
    for (std::uint8_t& byte : b) byte = static_cast<std::uint8_t>(random());
    return b;
}

FileBytes progressiveJpegWithoutData(std::uint16_t side) {
    FileBytes b = kStartOfImage;
    append(b, quantTable());
    append(b, progressiveFrame(side, 3));
    append(b, dcTable());
    append(b, scan(3, 0, 0));
    b.resize(b.size() + 21, 0);
    append(b, kEndOfImage);
    return b;
}

FileBytes progressiveJpegWithEmptyScans(std::uint16_t side, int scans) {
    FileBytes b = kStartOfImage;
    append(b, quantTable());
    append(b, progressiveFrame(side, 3));
    append(b, dcTable());
    append(b, acTable());
    append(b, scan(3, 0, 0));
    for (int i = 0; i < scans; ++i) append(b, scan(1, 1, 63));
    append(b, kEndOfImage);
    return b;
}

FileBytes progressiveGreyJpeg(std::uint16_t side, int acPasses) {
    const std::size_t blocks = std::size_t{side} / 8 * (side / 8);
    FileBytes b = kStartOfImage;
    append(b, quantTable());
    append(b, progressiveFrame(side, 1));
    append(b, dcTable());
    append(b, acTable());
    append(b, scan(1, 0, 0));
    b.resize(b.size() + blocks / 8, 0);  // one zero bit per block: every DC difference is 0
    // Each 15-bit code (its 1-bit symbol and 14 extra zero bits) ends the next 2^14 blocks; the
    // last byte is padded with ones.
    const std::size_t bits = blocks / 16384 * 15;
    FileBytes runs((bits + 7) / 8, 0);
    if (bits % 8 != 0) runs.back() = static_cast<std::uint8_t>(0xFF >> (bits % 8));
    for (int i = 0; i < acPasses; ++i) {
        append(b, scan(1, 1, 63));
        append(b, runs);
    }
    append(b, kEndOfImage);
    return b;
}

FileBytes faxTiff(FaxCoding coding, std::uint32_t side, const FileBytes& data) {
    constexpr std::uint32_t kDataAt = 210;
    return tiff({{256, 4, 1, side},
                 {257, 4, 1, side},
                 {258, 3, 1, 1},
                 {259, 3, 1, static_cast<std::uint16_t>(coding)},
                 {262, 3, 1, 0},  // white is zero
                 {273, 4, 1, kDataAt},
                 {277, 3, 1, 1},
                 {278, 4, 1, side},
                 {279, 4, 1, static_cast<std::uint32_t>(data.size())}},
                kDataAt, data);
}

FileBytes greyTiff(std::uint32_t side) {
    constexpr std::uint32_t kDataAt = 200;
    const std::uint32_t bytes = side * side;
    return tiff({{256, 4, 1, side},
                 {257, 4, 1, side},
                 {258, 3, 1, 8},
                 {259, 3, 1, 1},
                 {262, 3, 1, 1},  // black is zero
                 {273, 4, 1, kDataAt},
                 {277, 3, 1, 1},
                 {278, 4, 1, side},
                 {279, 4, 1, bytes}},
                kDataAt, FileBytes(bytes, 128));
}

FileBytes paletteTiff(bool cutColourMap) {
    constexpr std::uint32_t kPixelsAt = 200, kMapAt = 216;
    FileBytes data(16);
    for (std::size_t i = 0; i < data.size(); ++i) data[i] = static_cast<std::uint8_t>(i);
    // Red rises with the index, green falls, blue is 0.
    FileBytes map;
    for (int i = 0; i < 256; ++i) putLe(map, static_cast<std::uint64_t>(i) * 257, 2);
    for (int i = 0; i < 256; ++i) putLe(map, static_cast<std::uint64_t>(255 - i) * 257, 2);
    map.resize(3 * 256 * 2, 0);
    if (cutColourMap) map.resize(100);
    append(data, map);
    return tiff({{256, 4, 1, 4},
                 {257, 4, 1, 4},
                 {258, 3, 1, 8},
                 {259, 3, 1, 1},
                 {262, 3, 1, 3},  // palette
                 {273, 4, 1, kPixelsAt},
                 {277, 3, 1, 1},
                 {278, 4, 1, 4},
                 {279, 4, 1, 16},
                 {320, 3, 768, kMapAt}},
                kPixelsAt, data);
}

FileBytes pngWithTextChunks(int chunks, std::size_t textBytes) {
    FileBytes b = pngStart(8, 8, 6);
    FileBytes text = {'C', 'o', 'm', 'm', 'e', 'n', 't', 0, 0};
    append(text, deflated(FileBytes(textBytes, 0)));
    for (int i = 0; i < chunks; ++i) putPngChunk(b, "zTXt", text);
    FileBytes rows;
    for (int y = 0; y < 8; ++y) {
        rows.push_back(0);  // filter None
        rows.resize(rows.size() + 32, 0x80);
    }
    putPngChunk(b, "IDAT", deflated(rows));
    putPngChunk(b, "IEND", {});
    return b;
}

FileBytes junkOneBitPng(std::uint32_t side, std::size_t junkBytes) {
    FileBytes b = pngStart(side, 1, 0);
    FileBytes data = {0x78, 0xDA};
    append(data, junk(junkBytes));
    putPngChunk(b, "IDAT", data);
    putPngChunk(b, "IEND", {});
    return b;
}

FileBytes junkGif(std::uint16_t side, std::size_t junkBytes) {
    FileBytes b = {'G', 'I', 'F', '8', '9', 'a'};
    putLe(b, side, 2);
    putLe(b, side, 2);
    b.insert(b.end(), {0x80, 0, 0, 0, 0, 0, 255, 255, 255});  // two-colour global table
    b.push_back(',');
    putLe(b, 0, 4);
    putLe(b, side, 2);
    putLe(b, side, 2);
    b.insert(b.end(), {0, 8});  // no local table; 8-bit LZW codes
    const FileBytes data = junk(junkBytes);
    for (std::size_t at = 0; at < data.size(); at += 255) {
        const std::size_t n = std::min<std::size_t>(255, data.size() - at);
        b.push_back(static_cast<std::uint8_t>(n));
        b.insert(b.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                 data.begin() + static_cast<std::ptrdiff_t>(at + n));
    }
    b.insert(b.end(), {0, ';'});
    return b;
}

FileBytes emptyRunLengthBmp(std::int32_t side) {
    FileBytes b = {'B', 'M'};
    putLe(b, 66, 4);
    putLe(b, 0, 4);
    putLe(b, 62, 4);  // the pixels follow a two-colour palette
    putLe(b, 40, 4);
    putLe(b, static_cast<std::uint32_t>(side), 4);
    putLe(b, static_cast<std::uint32_t>(side), 4);
    putLe(b, 1, 2);
    putLe(b, 8, 2);
    putLe(b, 1, 4);  // RLE8
    putLe(b, 4, 4);
    putLe(b, 0, 8);
    putLe(b, 2, 4);
    putLe(b, 0, 4);
    b.insert(b.end(), {0, 0, 0, 0, 255, 255, 255, 0});
    b.insert(b.end(), {0, 0, 0, 1});  // end of line, end of bitmap
    return b;
}

}  // namespace vorlim::test
