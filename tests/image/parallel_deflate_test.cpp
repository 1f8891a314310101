#include "image/png/parallel_deflate.h"

#include <gtest/gtest.h>
#include <tbb/info.h>
#include <zlib.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "base/worker_threads.h"

namespace vorlim {
namespace {

std::vector<std::uint8_t> noise(std::size_t size) {
    std::mt19937 random(5);
    std::vector<std::uint8_t> bytes(size);
    for (std::uint8_t& byte : bytes) byte = static_cast<std::uint8_t>(random());
    return bytes;
}

// One random 20 KiB block over and over, within the 32 KiB window: a chunk compresses well only
// if it sees the end of the chunk before it through its dictionary.
std::vector<std::uint8_t> repeatedBlock(std::size_t size) {
    const std::vector<std::uint8_t> block = noise(20 * 1024);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = block[i % block.size()];
    return bytes;
}

std::optional<std::vector<std::uint8_t>> deflated(const std::vector<std::uint8_t>& data,
                                                  DeflateSettings settings = {}) {
    std::vector<std::uint8_t> stream;
    const bool ok = deflateInChunks(
        data.size(),
        [&data](std::size_t offset, std::span<std::uint8_t> out) {
            std::memcpy(out.data(), data.data() + offset, out.size());
        },
        settings,
        [&stream](DeflatePiece&& piece) {
            stream.insert(stream.end(), piece.begin(), piece.end());
            return true;
        });
    if (!ok) return std::nullopt;
    return stream;
}

std::optional<std::vector<std::uint8_t>> inflated(const std::vector<std::uint8_t>& stream,
                                                  std::size_t expectedSize) {
    std::vector<std::uint8_t> data(expectedSize + 1);
    uLongf size = static_cast<uLongf>(data.size());
    if (uncompress(data.data(), &size, stream.data(), static_cast<uLong>(stream.size())) != Z_OK) {
        return std::nullopt;
    }
    data.resize(size);
    return data;
}

std::vector<std::uint8_t> compress2Of(const std::vector<std::uint8_t>& data, int level) {
    std::vector<std::uint8_t> out(compressBound(static_cast<uLong>(data.size())));
    uLongf size = static_cast<uLongf>(out.size());
    EXPECT_EQ(compress2(out.data(), &size, data.data(), static_cast<uLong>(data.size()), level),
              Z_OK);
    out.resize(size);
    return out;
}

class ParallelDeflateTest : public ::testing::Test {
  protected:
    void TearDown() override { setWorkerThreads(0); }
};

struct SizeCase {
    std::string name;
    std::size_t size;
};

class ParallelDeflateSizeTest : public ParallelDeflateTest,
                                public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ParallelDeflateSizeTest, InflatesToTheDataAndIsTheSameForAnyThreadCount) {
    const std::vector<std::uint8_t> data = noise(GetParam().size);
    setWorkerThreads(1);
    const std::optional<std::vector<std::uint8_t>> oneThread = deflated(data);
    ASSERT_TRUE(oneThread);
    EXPECT_EQ(inflated(*oneThread, data.size()), data);
    for (const int threads : {2, 3, tbb::info::default_concurrency()}) {
        setWorkerThreads(threads);
        EXPECT_EQ(deflated(data), oneThread) << threads << " threads";
    }
}

INSTANTIATE_TEST_SUITE_P(
    ChunkBoundaries, ParallelDeflateSizeTest,
    ::testing::Values(SizeCase{"OneByte", 1}, SizeCase{"ShorterThanTheDictionary", 1000},
                      SizeCase{"OneChunkLessOneByte", kDeflateChunkBytes - 1},
                      SizeCase{"ExactlyOneChunk", kDeflateChunkBytes},
                      SizeCase{"OneChunkAndOneByte", kDeflateChunkBytes + 1},
                      SizeCase{"ExactlyThreeChunks", 3 * kDeflateChunkBytes},
                      SizeCase{"ThreeChunksAndOneByte", 3 * kDeflateChunkBytes + 1}),
    [](const auto& testCase) { return testCase.param.name; });

// Runs of a few bytes from a small alphabet: many short matches, so that the chunks end their
// blocks at every bit offset across the levels.
std::vector<std::uint8_t> smallAlphabet(std::size_t size) {
    std::mt19937 random(7);
    std::vector<std::uint8_t> bytes(size);
    for (std::size_t i = 0; i < size;) {
        const auto symbol = static_cast<std::uint8_t>('a' + random() % 5);
        for (std::size_t run = 1 + random() % 4; run > 0 && i < size; --run) bytes[i++] = symbol;
    }
    return bytes;
}

// Chunks of noise and of a repeated block in turn: the engines for the chunks alternate.
std::vector<std::uint8_t> noiseAndRepeats(std::size_t size) {
    std::vector<std::uint8_t> bytes = noise(size);
    const std::vector<std::uint8_t> repeats = repeatedBlock(size);
    for (std::size_t i = 0; i < size; ++i) {
        if (i / kDeflateChunkBytes % 2 == 1) bytes[i] = repeats[i];
    }
    return bytes;
}

TEST_F(ParallelDeflateTest, EveryLevelInflatesToTheDataAcrossChunks) {
    const std::size_t size = 3 * kDeflateChunkBytes + 4321;
    const std::vector<std::pair<std::string, std::vector<std::uint8_t>>> inputs = {
        {"noise", noise(size)},
        {"zeros", std::vector<std::uint8_t>(size)},
        {"repeated block", repeatedBlock(size)},
        {"small alphabet", smallAlphabet(size)},
        {"noise and repeats", noiseAndRepeats(size)}};
    for (const auto& [name, data] : inputs) {
        for (int level = 0; level <= kMostDeflateLevel; ++level) {
            const std::optional<std::vector<std::uint8_t>> stream =
                deflated(data, {.level = level});
            ASSERT_TRUE(stream) << name << ", level " << level;
            EXPECT_EQ(inflated(*stream, data.size()), data) << name << ", level " << level;
        }
    }
}

TEST_F(ParallelDeflateTest, EachChunkMatchesIntoTheOneBefore) {
    const std::vector<std::uint8_t> data = repeatedBlock(6 * kDeflateChunkBytes + 12345);
    const std::optional<std::vector<std::uint8_t>> stream = deflated(data);
    ASSERT_TRUE(stream);
    EXPECT_EQ(inflated(*stream, data.size()), data);
    const std::size_t single = compress2Of(data, 9).size();
    EXPECT_LE(static_cast<double>(stream->size()), 1.005 * static_cast<double>(single));
}

TEST_F(ParallelDeflateTest, HeaderIsTheOneZlibWritesForTheLevel) {
    const std::vector<std::uint8_t> data = repeatedBlock(kDeflateChunkBytes + 100);
    for (int level = 0; level <= 9; ++level) {
        const std::optional<std::vector<std::uint8_t>> stream = deflated(data, {.level = level});
        ASSERT_TRUE(stream) << "level " << level;
        const std::vector<std::uint8_t> reference = compress2Of(data, level);
        EXPECT_EQ((*stream)[0], reference[0]) << "level " << level;
        EXPECT_EQ((*stream)[1], reference[1]) << "level " << level;
    }
}

TEST_F(ParallelDeflateTest, FilteredStrategyStillInflatesToTheData) {
    const std::vector<std::uint8_t> data = repeatedBlock(2 * kDeflateChunkBytes + 7);
    const std::optional<std::vector<std::uint8_t>> stream =
        deflated(data, {.level = 9, .filteredData = true});
    ASSERT_TRUE(stream);
    EXPECT_EQ(inflated(*stream, data.size()), data);
}

TEST_F(ParallelDeflateTest, RefusesNoDataAndLevelsOutOfRange) {
    EXPECT_FALSE(deflated({}));
    EXPECT_FALSE(deflated(noise(10), {.level = -1}));
    EXPECT_FALSE(deflated(noise(10), {.level = kMostDeflateLevel + 1}));
}

TEST_F(ParallelDeflateTest, StopsWhenTheSinkRefuses) {
    const std::vector<std::uint8_t> data = noise(8 * kDeflateChunkBytes);
    std::size_t calls = 0;
    const bool ok = deflateInChunks(
        data.size(),
        [&](std::size_t offset, std::span<std::uint8_t> out) {
            std::memcpy(out.data(), data.data() + offset, out.size());
        },
        {}, [&calls](DeflatePiece&&) { return ++calls < 2; });
    EXPECT_FALSE(ok);
    EXPECT_EQ(calls, 2U) << "no piece offered after the refusal";
}

}  // namespace
}  // namespace vorlim
