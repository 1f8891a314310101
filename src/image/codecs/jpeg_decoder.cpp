#include <csetjmp>
#include <cstdio>
#include <new>
#include <vector>

// jpeglib.h needs FILE and size_t declared first.
#include <jerror.h>
#include <jpeglib.h>

#include "image/codecs/decoders.h"
#include "image/codecs/growing_image.h"

namespace vorlim::codecs {
namespace {

// A progressive file may have any number of scans, each a pass over the blocks of its
// components; real files make a dozen or so passes over each block, hostile ones thousands.
constexpr int kMaxScans = 1000;
constexpr std::uint64_t kMaxPassesPerBlock = 64;
// Small pictures may take many cheap passes, as before the pass count was bounded.
constexpr std::uint64_t kFreeBlockPasses = std::uint64_t{1} << 16;

// Whatever libjpeg allocates beside a progressive file's coefficients: row buffers, tables.
constexpr std::uint64_t kWorkingMemory = std::uint64_t{64} << 20;
// A block's coefficients take 128 bytes, and each block costs at least one bit of Huffman data.
constexpr std::uint64_t kCoefficientBytesPerDataByte = 8 * 128;

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
};

[[noreturn]] void failDecode(j_common_ptr cinfo) {
    std::longjmp(reinterpret_cast<ErrorManager*>(cinfo->err)->jump, 1);
}

void noteMessage(j_common_ptr cinfo, int level) {
    // Data that ends early, at the end of the file or at a marker, is padded silently by
    // libjpeg; the result would be half grey. Stopping here also spares the passes of every
    // later scan over the whole picture.
    const int code = cinfo->err->msg_code;
    if (level < 0 && (code == JWRN_JPEG_EOF || code == JWRN_HIT_MARKER)) failDecode(cinfo);
}

std::uint64_t blocksOf(const jpeg_component_info& component) {
    return std::uint64_t{component.width_in_blocks} * component.height_in_blocks;
}

// Counts the block passes of each scan as it starts, before its data is decoded.
struct ScanBudget {
    jpeg_progress_mgr base;
    std::uint64_t allowedPasses;
    std::uint64_t passes;
    int scan;
};

void limitScans(j_common_ptr cinfo) {
    auto* d = reinterpret_cast<j_decompress_ptr>(cinfo);
    auto* budget = reinterpret_cast<ScanBudget*>(d->progress);
    if (d->input_scan_number == budget->scan) return;
    budget->scan = d->input_scan_number;
    for (int i = 0; i < d->comps_in_scan; ++i) budget->passes += blocksOf(*d->cur_comp_info[i]);
    if (budget->scan > kMaxScans || budget->passes > budget->allowedPasses) failDecode(cinfo);
}

std::uint8_t mul255(unsigned a, unsigned b) {
    return static_cast<std::uint8_t>((a * b + 127) / 255);
}

// Sets the scan budget and libjpeg's memory limit from the picture's blocks and the file's size;
// false when the data is too short to code every block once. The whole-image coefficient
// buffers of a progressive or multi-scan file are allocated in jpeg_start_decompress, before
// any scan is decoded, so such a file is refused before that; the memory limit holds files whose
// coding gives no such bound (arithmetic coding) to what their data can justify.
bool limitByData(j_decompress_ptr cinfo, Bytes bytes, ScanBudget* budget) {
    std::uint64_t blocks = 0;
    for (int i = 0; i < cinfo->num_components; ++i) blocks += blocksOf(cinfo->comp_info[i]);
    budget->allowedPasses = kMaxPassesPerBlock * blocks + kFreeBlockPasses;
    cinfo->mem->max_memory_to_use =
        static_cast<long>(bytes.size() * kCoefficientBytesPerDataByte + kWorkingMemory);
    return cinfo->arith_code || bytes.size() * 8 >= blocks;
}

// Only plain data and the caller-owned buffers live across the setjmp.
bool decodeInto(j_decompress_ptr cinfo, ErrorManager* err, ScanBudget* budget, Bytes bytes,
                std::optional<GrowingImage>* picture, std::vector<std::uint8_t>* cmykRow) {
    if (setjmp(err->jump)) return false;
    jpeg_mem_src(cinfo, bytes.data(), static_cast<unsigned long>(bytes.size()));
    jpeg_read_header(cinfo, TRUE);
    if (!isAcceptableImageSize(cinfo->image_width, cinfo->image_height) ||
        !limitByData(cinfo, bytes, budget))
        return false;

    const bool cmyk = cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK;
    cinfo->out_color_space = cmyk ? JCS_CMYK : JCS_EXT_RGBA;
    jpeg_start_decompress(cinfo);
    *picture = GrowingImage::reserve(static_cast<int>(cinfo->output_width),
                                     static_cast<int>(cinfo->output_height));
    if (!*picture) return false;
    const std::size_t width = cinfo->output_width;
    if (cmyk) cmykRow->resize(width * 4);

    // Adobe writers store CMYK inverted (0 = full ink); that is what the APP14 marker signals.
    const bool inverted = cinfo->saw_Adobe_marker;
    while (cinfo->output_scanline < cinfo->output_height) {
        std::uint8_t* out = (*picture)->row(static_cast<int>(cinfo->output_scanline));
        JSAMPROW row = cmyk ? cmykRow->data() : out;
        // Past the end of the data libjpeg would go on inventing grey rows; noteMessage stops it.
        if (jpeg_read_scanlines(cinfo, &row, 1) != 1) return false;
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
    return true;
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
    ScanBudget budget{};
    budget.base.progress_monitor = limitScans;

    std::optional<GrowingImage> picture;
    std::vector<std::uint8_t> cmykRow;
    jpeg_create_decompress(&cinfo);
    cinfo.progress = &budget.base;
    const bool decoded = decodeInto(&cinfo, &err, &budget, bytes, &picture, &cmykRow);
    jpeg_destroy_decompress(&cinfo);
    if (!decoded) return std::nullopt;
    return std::move(*picture).finish();
}

}  // namespace vorlim::codecs
