#include "document/codecs/image_codecs.h"

#include "document/codecs/decoders.h"
#include "document/io/file_read.h"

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

std::optional<Image> loadImageFile(const std::string& path) {
    if (path.empty()) return std::nullopt;
    std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(path);
    if (!bytes) return std::nullopt;
    return decodeImage(*bytes);
}

}  // namespace vorlim
