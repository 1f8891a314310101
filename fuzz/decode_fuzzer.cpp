// One binary per image format: they share this entry point and differ in their seed corpus.
#include <cstddef>
#include <cstdint>
#include <span>

#include "document/codecs/image_codecs.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto image = vorlim::decodeImage(std::span<const std::uint8_t>(data, size));
    if (image) {
        // Touch every pixel so a short buffer shows up under AddressSanitizer.
        volatile std::uint8_t sink = 0;
        for (std::uint8_t byte : image->pixels) sink = static_cast<std::uint8_t>(sink ^ byte);
        if (image->pixels.size() != static_cast<std::size_t>(image->width) * image->height * 4) {
            __builtin_trap();
        }
    }
    return 0;
}
