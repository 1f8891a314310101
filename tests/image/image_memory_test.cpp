// A new image is transparent black in every pixel, however many threads made its memory, and
// every byte of it can be written, also once its pages are made ahead for drawing.
#include <gtest/gtest.h>
#include <tbb/info.h>

#include <algorithm>
#include <cstdint>

#include "base/worker_threads.h"
#include "image/image.h"

namespace vorlim {
namespace {

TEST(ImageMemory, ANewImageIsZeroedAndWritableEverywhere) {
    struct Size {
        int width;
        int height;
    };
    // Below the mapped size, just above it at a side that ends inside a huge page, and a sheet.
    const Size sizes[] = {{100, 100}, {1449, 1451}, {4096, 4096}};
    for (const int threads : {1, 2, tbb::info::default_concurrency()}) {
        setWorkerThreads(threads);
        for (const Size& size : sizes) {
            std::optional<Image> image = Image::create(size.width, size.height);
            ASSERT_TRUE(image) << size.width;
            prepareForDrawing(*image);
            EXPECT_TRUE(std::all_of(image->pixels.begin(), image->pixels.end(),
                                    [](std::uint8_t byte) { return byte == 0; }))
                << size.width << " on " << threads << " threads";
            std::fill(image->pixels.begin(), image->pixels.end(), std::uint8_t{0xA5});
            EXPECT_EQ(image->pixels.back(), 0xA5);
        }
    }
    setWorkerThreads(0);
}

}  // namespace
}  // namespace vorlim
