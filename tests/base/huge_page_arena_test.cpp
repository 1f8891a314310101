// The huge-page arena: zeroed buffers that never share bytes, a block handed back to the system
// with its last buffer, and pictures made from it while several threads run. In a test binary of
// its own: the arena, once in use, stays in use for the process.
#include "base/huge_page_arena.h"

#include <gtest/gtest.h>
#include <sys/mman.h>

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

#include "base/parallel_work.h"
#include "base/worker_threads.h"
#include "image/image.h"

namespace vorlim {
namespace {

bool isMapped(const void* memory) {
    const auto page = reinterpret_cast<std::uintptr_t>(memory) & ~std::uintptr_t{4095};
    return ::msync(reinterpret_cast<void*>(page), 4096, MS_ASYNC) == 0;
}

bool allZero(const std::uint8_t* bytes, std::size_t size) {
    return std::all_of(bytes, bytes + size, [](std::uint8_t byte) { return byte == 0; });
}

TEST(HugePageArena, BuffersAreZeroedAlignedAndApart) {
    std::vector<std::uint8_t*> buffers;
    for (const std::size_t size :
         {std::size_t{1}, std::size_t{100}, std::size_t{64 << 10}, kLargestArenaBuffer}) {
        auto* buffer = static_cast<std::uint8_t*>(arenaAllocate(size));
        ASSERT_NE(buffer, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(buffer) % 64, 0u) << size;
        EXPECT_TRUE(allZero(buffer, size)) << size;
        std::fill(buffer, buffer + size, std::uint8_t{0xEE});
        buffers.push_back(buffer);
    }
    // Freed bytes are never handed out again: a new buffer is zero beside the written ones.
    arenaFree(buffers[1]);
    auto* again = static_cast<std::uint8_t*>(arenaAllocate(100));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(allZero(again, 100));
    EXPECT_EQ(buffers[0][0], 0xEE);
    arenaFree(again);
    for (std::size_t i : {0, 2, 3}) arenaFree(buffers[i]);
    EXPECT_EQ(arenaAllocate(kLargestArenaBuffer + 1), nullptr);
}

TEST(HugePageArena, ABlockGoesWithItsLastBufferOnceNoThreadCutsFromIt) {
    void* first = nullptr;
    void* second = nullptr;
    std::thread([&] {
        first = arenaAllocate(1000);
        second = arenaAllocate(1000);
    }).join();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    arenaFree(first);
    EXPECT_TRUE(isMapped(second)) << "a buffer is still cut from the block";
    arenaFree(second);
    EXPECT_FALSE(isMapped(second));
}

TEST(HugePageArena, PicturesMadeOnManyThreadsAreZeroedAndFreedAnywhere) {
    useHugePageArena(true);
    ASSERT_TRUE(hugePageArenaInUse());
    setWorkerThreads(4);
    std::vector<std::optional<Image>> images(400);
    parallelForEach(images.size(), [&](std::size_t i) {
        images[i] = Image::create(static_cast<int>(8 + i % 97), static_cast<int>(5 + i % 31));
    });
    for (std::size_t i = 0; i < images.size(); ++i) {
        ASSERT_TRUE(images[i]) << i;
        EXPECT_TRUE(allZero(images[i]->pixels.data(), images[i]->pixels.size())) << i;
        std::fill(images[i]->pixels.begin(), images[i]->pixels.end(), std::uint8_t{0x5A});
    }
    // Freed in another order, on other threads than made them.
    parallelForEach(images.size(), [&](std::size_t i) { images[images.size() - 1 - i].reset(); });
    setWorkerThreads(1);
    std::optional<Image> small = Image::create(16, 16);
    ASSERT_TRUE(small);
    EXPECT_TRUE(allZero(small->pixels.data(), small->pixels.size()));
    setWorkerThreads(0);
}

}  // namespace
}  // namespace vorlim
