#include <algorithm>
#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "document/codecs/decoders.h"

namespace vorlim::codecs {
namespace {

// A progressive file may have any number of scans, each a pass over the whole image; real
// files have a dozen or so, hostile ones thousands.
constexpr int kMaxScans = 1000;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    bool truncated;
};

[[noreturn]] void failDecode(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void noteMessage(j_common_ptr cinfo, int level) {
    // Data that ends early, at the end of the file or at a marker, is padded silently by
    // libjpeg; the result would be half grey.
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER))
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

void limitScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) failDecode(cinfo);
}

std::uint8_t mul255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Makes room for one more decoded row. Rows are kept as they come, so that a small file claiming
// a huge picture fails at its first missing row, before the memory for that picture is taken.
std::uint8_t* appendRow(std::vector<std::uint8_t>& pixels, std::size_t rowBytes,
                        std::size_t fullBytes) {
    try {
        if (pixels.capacity() < pixels.size() + rowBytes) {
            pixels.reserve(std::min(fullBytes, std::max(pixels.capacity() * 2, rowBytes * 64)));
        }
        pixels.resize(pixels.size() + rowBytes);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    return pixels.data() + pixels.size() - rowBytes;
}

// Only plain data and the caller-owned buffers live across the setjmp.
bool decodeInto(j_decompress_ptr cinfo, ErrorManager* err, Bytes bytes,
                std::vector<std::uint8_t>* pixels, std::vector<std::uint8_t>* cmykRow) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);
    if (!isAcceptableImageSize(cinfo->image_width, cinfo->image_height)) return false;

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    const std::size_t width = cinfo->output_width;
    const std::size_t rowBytes = width * 4;
    const std::size_t fullBytes = rowBytes * cinfo->output_height;
    if (cmyk) cmykRow->resize(rowBytes);

    // Adobe writers store CMYK inverted (0 = full ink); that is what the APP14 marker signals.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* out = appendRow(*pixels, rowBytes, fullBytes);
        if (!out) return false;
        JSAMPROW row = cmyk ? cmykRow->data() : out;
        // Past the end of the data libjpeg would go on inventing grey rows.
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || err->truncated) return false;
        if (!cmyk) continue;
        for (std::size_t x = 0; x < width; ++x) {
            const std::uint8_t* s = cmykRow->data() + x * 4;
            unsigned c = s[0], m = s[1], y = s[2], k = s[3];
            if (!inverted) c = 255 - c, m = 255 - m, y = 255 - y, k = 255 - k;
            out[x * 4] = mul255(c, k);
            out[x * 4 + 1] = mul255(m, k);
            out[x * 4 + 2] = mul255(y, k);
            out[x * 4 + 3] = 255;
        }
    }
    jpeg_finish_decompress(cinfo);
    return !err->truncated;
}

}  // namespace

bool looksLikeJpeg(Bytes bytes) {
    return bytes.size() >= 3 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[2] == 0xFF;
}

std::optional<Image> decodeJpeg(Bytes bytes) {
    if (!looksLikeJpeg(bytes)) return std::nullopt;
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = failDecode;
    err.base.emit_message = noteMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = limitScans;

    std::vector<std::uint8_t> pixels;
    std::vector<std::uint8_t> cmykRow;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    const bool decoded = decodeInto(&cinfo, &err, bytes, &pixels, &cmykRow);
    const int width = static_cast<int>(cinfo.output_width);
    const int height = static_cast<int>(cinfo.output_height);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded) return std::nullopt;
    return Image{width, height, std::move(pixels)};
}

}  // namespace vorlim::codecs
