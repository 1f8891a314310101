#include "document/image.h"

#include <new>

#include "document/picture_memory.h"

namespace vorlim {

bool isAcceptableImageSize(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

std::optional<Image> Image::create(int width, int height) {
    if (!isAcceptableImageSize(width, height)) return std::nullopt;
    Image image;
    image.width = width;
    image.height = height;
    const std::size_t bytes =
        static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    holdPictureBytes(bytes);
    try {
        image.pixels.assign(bytes, 0);
    } catch (const std::bad_alloc&) {
        notePictureShortage();
        return std::nullopt;
    }
    return image;
}

}  // namespace vorlim
