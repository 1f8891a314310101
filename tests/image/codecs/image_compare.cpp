#include "image_compare.h"

#include <stb/stb_image.h>

#include <cstdlib>
#include <cstring>

#include "sha256.h"

namespace vorlim::testing {

PixelDifference comparePixels(const Image& a, const Image& b) {
    PixelDifference d;
    std::int64_t sum = 0, count = 0;
    for (std::size_t i = 0; i + 3 < a.pixels.size() && i + 3 < b.pixels.size(); i += 4) {
        if (a.pixels[i + 3] == 0 && b.pixels[i + 3] == 0) continue;
        for (std::size_t k = i; k < i + 4; ++k) {
            const int diff = std::abs(int{a.pixels[k]} - int{b.pixels[k]});
            d.maxChannel = std::max(d.maxChannel, diff);
            sum += diff;
            ++count;
        }
    }
    d.meanChannel = count ? static_cast<double>(sum) / static_cast<double>(count) : 0.0;
    return d;
}

std::optional<Image> decodeWithStb(std::span<const std::uint8_t> bytes) {
    int w = 0, h = 0, channels = 0;
    stbi_uc* data =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &w, &h, &channels, 4);
    if (!data) return std::nullopt;
    std::optional<Image> image = Image::create(w, h);
    if (image) std::memcpy(image->pixels.data(), data, image->pixels.size());
    stbi_image_free(data);
    return image;
}

std::string sha256OfPixels(const Image& image) {
    return sha256Hex(image.pixels);
}

}  // namespace vorlim::testing
