#include "image/codecs/image_codecs.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "image/codecs/decoders.h"
#include "io/file_read.h"

namespace vorlim {

std::optional<Image> decodeImage(std::span<const std::uint8_t> bytes) {
    using namespace codecs;
    // The content decides the format, never the file name.
    if (looksLikePng(bytes)) return decodePng(bytes);
    if (looksLikeJpeg(bytes)) return decodeJpeg(bytes);
    if (looksLikeGif(bytes)) return decodeGif(bytes);
    if (looksLikeTiff(bytes)) return decodeTiff(bytes);
    if (looksLikeBmp(bytes)) return decodeBmp(bytes);
    if (looksLikeIco(bytes)) return decodeIco(bytes);
    return decodeTga(bytes);
}

ReadLimit imageReadLimit(std::span<const std::uint8_t> head) {
    using namespace codecs;
    // Bytes per pixel of each format's densest storage: 16-bit RGBA for PNG and TIFF (and PNG
    // icon entries), four 8-bit samples for BMP and TGA, 12-bit LZW codes for GIF; JPEG stays
    // below twice its raw CMYK samples even at the highest quality.
    int bytesPerPixel = 0;
    if (looksLikePng(head) || looksLikeJpeg(head) || looksLikeTiff(head)) {
        bytesPerPixel = 8;
    } else if (looksLikeGif(head)) {
        bytesPerPixel = 2;
    } else if (looksLikeBmp(head) || looksLikeTga(head)) {
        bytesPerPixel = 4;
    } else if (head.size() >= 6 && head[0] == 0 && head[1] == 0 && (head[2] == 1 || head[2] == 2) &&
               head[3] == 0 && (head[4] != 0 || head[5] != 0)) {
        // An icon's directory may reach past the head; the decoder checks it.
        bytesPerPixel = 8;
    }
    if (bytesPerPixel == 0) return {};
    constexpr std::uint64_t kOtherData = std::uint64_t{64} << 20;
    const std::uint64_t largest = kMaxImagePixels * bytesPerPixel + kOtherData;
    std::optional<std::uint64_t> needed = pngBytesNeeded(head);
    if (!needed) needed = bmpBytesNeeded(head);
    if (!needed) return {largest, largest};
    return {UINT64_MAX, std::min(largest, *needed + kImageMetadataBytes)};
}

std::optional<Image> loadImageFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes =
        readWholeFile(path, kImageHeadBytes, imageReadLimit);
    if (!bytes) return std::nullopt;
    return decodeImage(*bytes);
}

bool isImageFileName(std::string_view name) {
    static constexpr std::array<std::string_view, 10> kExtensions{
        "png", "jpg", "jpeg", "tif", "tiff", "bmp", "tga", "ico", "cur", "gif"};
    const std::size_t dot = name.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    std::string extension(name.substr(dot + 1));
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return std::find(kExtensions.begin(), kExtensions.end(), extension) != kExtensions.end();
}

}  // namespace vorlim
