#include "image/codecs/growing_image.h"

#include <new>
#include <utility>

#include "base/picture_memory.h"

namespace vorlim::codecs {

std::optional<GrowingImage> GrowingImage::reserve(int width, int height) {
    if (!isAcceptableImageSize(width, height)) return std::nullopt;
    GrowingImage grown;
    grown.image_.width = width;
    grown.image_.height = height;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    holdPictureBytes(bytes);
    try {
        grown.image_.pixels.reserve(bytes);
    } catch (const std::bad_alloc&) {
        notePictureShortage();
        return std::nullopt;
    }
    return grown;
}

std::uint8_t* GrowingImage::row(int y) {
    const std::size_t end = (static_cast<std::size_t>(y) + 1) * image_.rowBytes();
    // Within the reserved capacity: no reallocation, so no row moves and nothing can throw.
    if (image_.pixels.size() < end) image_.pixels.resize(end);
    return image_.row(y);
}

Image GrowingImage::finish() && {
    image_.pixels.resize(static_cast<std::size_t>(image_.height) * image_.rowBytes());
    return std::move(image_);
}

}  // namespace vorlim::codecs
