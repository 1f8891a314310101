#include "document/image.h"

#include <sys/mman.h>

#include <cstdlib>
#include <new>

#include "document/picture_memory.h"
#include "document/worker_threads.h"

namespace vorlim {

namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t kMappedBytes = 4 * kHugePageBytes;

}  // namespace

void* allocateZeroed(std::size_t bytes) {
    if (bytes < kMappedBytes) {
        if (void* memory = std::calloc(bytes, 1)) return memory;
        throw std::bad_alloc();
    }
    void* memory =
        ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (memory == MAP_FAILED) throw std::bad_alloc();
    // A huge page costs more to zero than the small pages a thread touches meanwhile, but it is
    // one fault in place of 512: where several threads draw at once, small pages' faults
    // contend and huge pages win.
    if (workerThreads() > 1) ::madvise(memory, bytes, MADV_HUGEPAGE);
    return memory;
}

void freeZeroed(void* memory, std::size_t bytes) noexcept {
    if (bytes < kMappedBytes) {
        std::free(memory);
    } else if (memory) {
        ::munmap(memory, bytes);
    }
}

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
        image.pixels.resize(bytes);
    } catch (const std::bad_alloc&) {
        notePictureShortage();
        return std::nullopt;
    }
    return image;
}

}  // namespace vorlim
