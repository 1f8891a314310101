// One binary per image format. Inputs that another format's signature would claim are dropped
// early so each fuzzer spends its time inside its own reader; what remains goes through
// decodeImage, the entry point the editor and the command-line tool use.
#include <cstddef>
#include <cstdint>
#include <span>

#include "image/codecs/decoders.h"
#include "image/codecs/image_codecs.h"

namespace {

using vorlim::codecs::Bytes;

bool anyOtherSignature(Bytes bytes) {
    using namespace vorlim::codecs;
    return looksLikePng(bytes) || looksLikeJpeg(bytes) || looksLikeGif(bytes) ||
           looksLikeTiff(bytes) || looksLikeBmp(bytes) || looksLikeIco(bytes);
}

bool belongsToThisReader(Bytes bytes) {
#if defined(VORLIM_FUZZ_TGA)
    return !anyOtherSignature(bytes);
#else
    (void)anyOtherSignature;
    return VORLIM_FUZZ_SIGNATURE(bytes);
#endif
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Bytes bytes(data, size);
    if (!belongsToThisReader(bytes)) return -1;  // keep it out of the corpus
    auto image = vorlim::decodeImage(bytes);
    if (image) {
        if (image->width <= 0 || image->height <= 0 ||
            image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
            __builtin_trap();
        }
        // Touch every pixel so a short buffer shows up under AddressSanitizer.
        volatile std::uint8_t sink = 0;
        for (std::uint8_t byte : image->pixels) sink = static_cast<std::uint8_t>(sink ^ byte);
    }
    return 0;
}
