#include "image/image.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <new>

#include "base/huge_page_arena.h"
#include "base/parallel_work.h"
#include "base/picture_memory.h"
#include "base/worker_threads.h"

namespace vorlim {

namespace {

constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;
constexpr std::size_t kMappedBytes = 4 * kHugePageBytes;
// Before each buffer below kMappedBytes: whether it came from the arena. As large as the arena's
// alignment, which the buffer keeps.
constexpr std::size_t kHeaderBytes = 64;
constexpr std::uint8_t kFromArena = 1;

// Threads that draw rows of one huge page at once each make and zero a page of their own, all
// but one thrown away, and a read before the first write maps the shared zero page that the
// write then copies. Here each huge page is made once, by the one thread that writes its first
// byte, all of them in parallel. A write fault, not a call that populates the range, since that
// holds the process's memory map for its whole length and would keep new threads from starting.
void touchHugePages(std::uint8_t* memory, std::size_t bytes) {
    const auto begin = reinterpret_cast<std::uintptr_t>(memory);
    const std::uintptr_t first = (begin + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
    if (first >= begin + bytes) return;
    const std::size_t pages = (begin + bytes - first + kHugePageBytes - 1) / kHugePageBytes;
    parallelForEach(pages, [&](std::size_t page) {
        *reinterpret_cast<volatile std::uint8_t*>(first + page * kHugePageBytes) = 0;
    });
}

}  // namespace

void* allocateZeroed(std::size_t bytes) {
    if (bytes < kMappedBytes) {
        auto* memory = static_cast<std::uint8_t*>(hugePageArenaInUse() && workerThreads() > 1
                                                      ? arenaAllocate(kHeaderBytes + bytes)
                                                      : nullptr);
        if (memory) {
            memory[0] = kFromArena;
        } else {
            memory = static_cast<std::uint8_t*>(std::calloc(kHeaderBytes + bytes, 1));
            if (!memory) throw std::bad_alloc();
        }
        return memory + kHeaderBytes;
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
        if (!memory) return;
        std::uint8_t* start = static_cast<std::uint8_t*>(memory) - kHeaderBytes;
        if (start[0] == kFromArena) {
            arenaFree(start);
        } else {
            std::free(start);
        }
    } else if (memory) {
        ::munmap(memory, bytes);
    }
}

void prepareForDrawing(Image& image) {
    if (workerThreads() > 1 && image.pixels.size() >= kMappedBytes) {
        touchHugePages(image.pixels.data(), image.pixels.size());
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
