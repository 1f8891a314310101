#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "image/codecs/decoders.h"
#include "image/codecs/growing_image.h"

namespace vorlim::codecs {
namespace {

struct MemorySource {
    Bytes bytes;
    std::size_t pos;
};

// An LZW code takes at least 3 bits and stands for at most 4096 pixels, so the bytes left bound
// the frame's pixel count; a tiny file that claims a huge frame is refused before allocating.
bool framePlausible(const MemorySource& source, std::int64_t framePixels) {
    const auto bytesLeft = static_cast<std::int64_t>(source.bytes.size() - source.pos);
    return framePixels <= bytesLeft * 8 / 3 * 4096;
}

int readFromMemory(GifFileType* gif, GifByteType* out, int count) {
    auto* src = static_cast<MemorySource*>(gif->UserData);
    const std::size_t n =
        std::min(static_cast<std::size_t>(std::max(count, 0)), src->bytes.size() - src->pos);
    std::memcpy(out, src->bytes.data() + src->pos, n);
    src->pos += n;
    return static_cast<int>(n);
}

// Skips one extension block; a graphic control extension sets the transparent index of the
// next image (-1 for none).
int readExtension(GifFileType* gif, int& transparent) {
    int code = 0;
    GifByteType* block = nullptr;
    if (DGifGetExtension(gif, &code, &block) != GIF_OK) return GIF_ERROR;
    if (code == GRAPHICS_EXT_FUNC_CODE && block && block[0] >= 4)
        transparent = (block[1] & 1) ? block[4] : -1;
    while (block) {
        if (DGifGetExtensionNext(gif, &block) != GIF_OK) return GIF_ERROR;
    }
    return GIF_OK;
}

constexpr std::int64_t kMaxScreenToFrameRatio = 64;

std::optional<Image> readFirstFrame(GifFileType* gif, const MemorySource& source) {
    if (gif->SWidth <= 0 || gif->SHeight <= 0) return std::nullopt;
    int transparent = -1;
    for (;;) {
        GifRecordType type = UNDEFINED_RECORD_TYPE;
        if (DGifGetRecordType(gif, &type) != GIF_OK) return std::nullopt;
        if (type == TERMINATE_RECORD_TYPE) return std::nullopt;
        if (type == EXTENSION_RECORD_TYPE) {
            if (readExtension(gif, transparent) != GIF_OK) return std::nullopt;
            continue;
        }
        if (type == IMAGE_DESC_RECORD_TYPE) break;
    }
    if (DGifGetImageDesc(gif) != GIF_OK) return std::nullopt;
    const GifImageDesc& frame = gif->Image;
    const ColorMapObject* colors = frame.ColorMap ? frame.ColorMap : gif->SColorMap;
    if (!colors || !colors->Colors || !isAcceptableImageSize(frame.Width, frame.Height) ||
        frame.Left < 0 || frame.Top < 0 ||
        !framePlausible(source, std::int64_t{frame.Width} * frame.Height))
        return std::nullopt;

    // The picture is the logical screen, as viewers show it, grown where the first frame
    // reaches past it so that nothing of the frame is cut off. A screen that is nearly all empty
    // margin around a small frame would let a tiny file claim a huge transparent picture; such a
    // file gives the frame's own rectangle instead.
    std::int64_t width =
        std::max<std::int64_t>(gif->SWidth, std::int64_t{frame.Left} + frame.Width);
    std::int64_t height =
        std::max<std::int64_t>(gif->SHeight, std::int64_t{frame.Top} + frame.Height);
    int originX = 0;
    int originY = 0;
    const std::int64_t framePixels = std::int64_t{frame.Width} * frame.Height;
    if (width * height > kMaxScreenToFrameRatio * framePixels) {
        width = frame.Width;
        height = frame.Height;
        originX = frame.Left;
        originY = frame.Top;
    }
    // The picture grows as rows are drawn, so junk data fails having taken only its first rows.
    std::optional<GrowingImage> picture =
        GrowingImage::reserve(static_cast<int>(width), static_cast<int>(height));
    if (!picture) return std::nullopt;

    std::vector<GifPixelType> line(static_cast<std::size_t>(frame.Width));
    auto drawRow = [&](int row) {
        std::uint8_t* out = picture->row(frame.Top - originY + row) +
                            static_cast<std::size_t>(frame.Left - originX) * 4;
        for (int x = 0; x < frame.Width; ++x, out += 4) {
            const int index = line[static_cast<std::size_t>(x)];
            if (index == transparent) continue;
            // Indices beyond a short colour table show black, as browsers draw them.
            GifColorType c{0, 0, 0};
            if (index < colors->ColorCount) c = colors->Colors[index];
            out[0] = c.Red;
            out[1] = c.Green;
            out[2] = c.Blue;
            out[3] = 255;
        }
    };
    if (frame.Interlace) {
        static constexpr int kStart[] = {0, 4, 2, 1};
        static constexpr int kStep[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int row = kStart[pass]; row < frame.Height; row += kStep[pass]) {
                if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) return std::nullopt;
                drawRow(row);
            }
    } else {
        for (int row = 0; row < frame.Height; ++row) {
            if (DGifGetLine(gif, line.data(), frame.Width) != GIF_OK) return std::nullopt;
            drawRow(row);
        }
    }
    return std::move(*picture).finish();
}

}  // namespace

bool looksLikeGif(Bytes bytes) {
    return bytes.size() >= 6 && (std::memcmp(bytes.data(), "GIF87a", 6) == 0 ||
                                 std::memcmp(bytes.data(), "GIF89a", 6) == 0);
}

std::optional<Image> decodeGif(Bytes bytes) {
    if (!looksLikeGif(bytes)) return std::nullopt;
    MemorySource source{bytes, 0};
    int error = 0;
    GifFileType* gif = DGifOpen(&source, readFromMemory, &error);
    if (!gif) return std::nullopt;
    std::optional<Image> image = readFirstFrame(gif, source);
    DGifCloseFile(gif, &error);
    return image;
}

}  // namespace vorlim::codecs
