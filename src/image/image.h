#pragma once

#include <cstddef>
#include <cstdint>
#include <new>
#include <optional>
#include <utility>
#include <vector>

namespace vorlim {

// Decoders refuse anything larger, so that one hostile file cannot exhaust memory.
inline constexpr int kMaxImageSide = 32768;
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Rgba8&, const Rgba8&) = default;
};

// Zeroed memory of `bytes`, mapped apart where large; throws std::bad_alloc.
void* allocateZeroed(std::size_t bytes);
void freeZeroed(void* memory, std::size_t bytes) noexcept;

// Hands out zeroed memory and leaves an element made without a value as it is, so that a large
// picture costs no up-front pass over it: the system zeroes its pages when they are first touched,
// on whichever thread touches them, and never where nothing is drawn. Pixel buffers only grow
// (reserved, then resized) or are made whole, so no element made this way held other bytes.
template <typename T>
struct ZeroedAllocator {
    using value_type = T;
    ZeroedAllocator() = default;
    template <typename U>
    ZeroedAllocator(const ZeroedAllocator<U>&) noexcept {}

    T* allocate(std::size_t count) { return static_cast<T*>(allocateZeroed(count * sizeof(T))); }
    void deallocate(T* memory, std::size_t count) noexcept {
        freeZeroed(memory, count * sizeof(T));
    }
    template <typename U>
    void construct(U*) noexcept {}
    template <typename U, typename... Args>
    void construct(U* at, Args&&... args) {
        ::new (static_cast<void*>(at)) U(std::forward<Args>(args)...);
    }
    template <typename U>
    friend bool operator==(const ZeroedAllocator&, const ZeroedAllocator<U>&) {
        return true;
    }
};

using PixelBytes = std::vector<std::uint8_t, ZeroedAllocator<std::uint8_t>>;

// Straight (not premultiplied) RGBA, 8 bits per channel, rows top to bottom, no padding.
struct Image {
    int width = 0;
    int height = 0;
    PixelBytes pixels;

    // A zero-filled (fully transparent) image, or none when the size is out of range or
    // memory is short.
    static std::optional<Image> create(int width, int height);

    std::uint8_t* row(int y) { return pixels.data() + static_cast<std::size_t>(y) * rowBytes(); }
    const std::uint8_t* row(int y) const {
        return pixels.data() + static_cast<std::size_t>(y) * rowBytes();
    }
    std::size_t rowBytes() const { return static_cast<std::size_t>(width) * 4; }
    Rgba8 pixel(int x, int y) const {
        const std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    void setPixel(int x, int y, Rgba8 c) {
        std::uint8_t* p = row(y) + static_cast<std::size_t>(x) * 4;
        p[0] = c.r;
        p[1] = c.g;
        p[2] = c.b;
        p[3] = c.a;
    }
};

// Makes the memory of a large image that several threads are about to draw on, ahead and on
// every thread (its whole size is held against the picture budget all the same). Not for an
// image a decoder fills, where a file's claimed size costs no memory until its data comes.
void prepareForDrawing(Image& image);

// True when width x height is a size the program is willing to hold.
bool isAcceptableImageSize(std::int64_t width, std::int64_t height);

}  // namespace vorlim
