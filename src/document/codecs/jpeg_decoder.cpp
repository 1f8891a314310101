#include <csetjmp>
#include <cstdio>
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
    // A missing end of data is padded silently by libjpeg; the result would be half grey.
    if (level < 0 && cinfo->err->msg_code == JWRN_JPEG_EOF)
        reinterpret_cast<ErrorManager*>(cinfo->err)->truncated = true;
}

void limitScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (d->input_scan_number > kMaxScans) failDecode(cinfo);
}

std::uint8_t mul255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Only plain data and the caller-owned image live across the setjmp.
bool decodeInto(j_decompress_ptr cinfo, ErrorManager* err, Bytes bytes, std::optional<Image>* image,
                std::vector<std::uint8_t>* cmykRow) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);
    if (!isAcceptableImageSize(cinfo->image_width, cinfo->image_height)) return false;

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    *image = Image::create(static_cast<int>(cinfo->output_width),
                           static_cast<int>(cinfo->output_height));
    if (!*image) return false;
    if (cmyk) cmykRow->resize((*image)->rowBytes());

    // Adobe writers store CMYK inverted (0 = full ink); that is what the APP14 marker signals.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* out = (*image)->row(static_cast<int>(cinfo->output_scanline));
        JSAMPROW row = cmyk ? cmykRow->data() : out;
        // Past the end of the data libjpeg would go on inventing grey rows.
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1 || err->truncated) return false;
        if (!cmyk) continue;
        for (int x = 0; x < (*image)->width; ++x) {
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

    std::optional<Image> image;
    std::vector<std::uint8_t> cmykRow;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &progress;
    if (!decodeInto(&cinfo, &err, bytes, &image, &cmykRow)) image.reset();
    jpeg_destroy_decompress(&cinfo);
    return image;
}

}  // namespace vorlim::codecs
