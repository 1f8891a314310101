#include "document/sprite_sources.h"

#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "support/thread_limit.h"

namespace vorlim {
namespace {

// Stands in for the files: "w" gives a w x 1 image whose first pixel's red is w; "bad" fails.
// Counts every read.
struct CountingFiles {
    std::mutex mutex;
    std::map<std::string, int> reads;

    ImageDecoder decoder() {
        return [this](const std::string& path) -> std::optional<Image> {
            {
                const std::lock_guard lock(mutex);
                ++reads[path];
            }
            if (path == "bad") return std::nullopt;
            const int width = std::stoi(path);
            Image image = *Image::create(width, 1);
            image.setPixel(0, 0, {static_cast<std::uint8_t>(width), 0, 0, 255});
            return image;
        };
    }
};

// What reached `draw`, in the order it came: "index:red" or "index:none".
struct SourcesRun {
    std::vector<std::string> drawn;
    std::map<std::string, int> reads;
    bool completed = false;
};

SourcesRun runOver(const std::vector<std::string>& paths, std::size_t keptBytes = kKeptSourceBytes,
                   const WorkProgress* progress = nullptr) {
    CountingFiles files;
    SourcesRun run;
    SpriteSourceSteps steps;
    steps.decode = files.decoder();
    steps.keptBytes = keptBytes;
    steps.prepare = [](std::size_t, const Image& source) -> std::optional<SpritePiece> {
        return SpritePiece{source, source.width, 0};
    };
    steps.draw = [&](std::size_t index, const std::shared_ptr<const Image>& source,
                     std::optional<SpritePiece>& piece) {
        if (source) {
            EXPECT_TRUE(piece);
            EXPECT_EQ(piece->left, source->width) << "the piece prepare made for this sprite";
        }
        run.drawn.push_back(std::to_string(index) + ":" +
                            (source ? std::to_string(source->pixel(0, 0).r) : "none"));
    };
    run.completed = forEachSpriteSource(paths, steps, progress);
    run.reads = files.reads;
    return run;
}

class SpriteSources : public ::testing::TestWithParam<int> {
  protected:
    test::ThreadLimit threads{GetParam()};
};

TEST_P(SpriteSources, TwentySpritesOfOneFileDecodeItOnce) {
    const SourcesRun run = runOver(std::vector<std::string>(20, "7"));
    EXPECT_TRUE(run.completed);
    ASSERT_EQ(run.drawn.size(), 20u);
    for (std::size_t i = 0; i < 20; ++i) EXPECT_EQ(run.drawn[i], std::to_string(i) + ":7");
    EXPECT_EQ(run.reads, (std::map<std::string, int>{{"7", 1}}));
}

TEST_P(SpriteSources, InterleavedFilesComeInSpriteOrderEachReadOnce) {
    std::vector<std::string> paths;
    std::vector<std::string> expected;
    for (int i = 0; i < 300; ++i) {
        const std::string path = i % 7 == 3 ? "bad" : std::to_string(1 + i * 13 % 17);
        paths.push_back(path);
        expected.push_back(std::to_string(i) + ":" + (path == "bad" ? "none" : path));
    }
    const SourcesRun run = runOver(paths);
    EXPECT_EQ(run.drawn, expected);
    EXPECT_EQ(run.reads.size(), 18u);
    for (const auto& [path, reads] : run.reads) EXPECT_EQ(reads, 1) << path;
}

TEST_P(SpriteSources, BeyondTheBudgetAFileIsReadAgain) {
    const SourcesRun run = runOver({"5", "9", "5", "9"}, /*keptBytes=*/0);
    EXPECT_EQ(run.drawn, (std::vector<std::string>{"0:5", "1:9", "2:5", "3:9"}));
    EXPECT_EQ(run.reads, (std::map<std::string, int>{{"5", 2}, {"9", 2}}));
}

TEST_P(SpriteSources, NoSpritesDrawNothing) {
    const SourcesRun run = runOver({});
    EXPECT_TRUE(run.completed);
    EXPECT_TRUE(run.drawn.empty());
}

// Requests the cancel once the fifth sprite has been drawn.
TEST_P(SpriteSources, ACancelStopsBeforeTheNextSprites) {
    WorkProgress progress;
    CountingFiles files;
    SpriteSourceSteps steps;
    steps.decode = files.decoder();
    std::vector<std::size_t> drawn;
    steps.draw = [&](std::size_t index, const std::shared_ptr<const Image>&,
                     std::optional<SpritePiece>&) {
        drawn.push_back(index);
        if (drawn.size() == 5) progress.requestCancel();
    };
    const std::vector<std::string> paths(1000, "3");
    EXPECT_FALSE(forEachSpriteSource(paths, steps, &progress));
    ASSERT_GE(drawn.size(), 5u);
    // The sprites already on their way are still drawn, in order; nothing after them starts.
    EXPECT_LE(drawn.size(), 5u + kSpritesAheadPerThread * static_cast<std::size_t>(GetParam()));
    for (std::size_t i = 0; i < drawn.size(); ++i) EXPECT_EQ(drawn[i], i);
}

std::string threadsName(const ::testing::TestParamInfo<int>& param) {
    return std::to_string(param.param) + "threads";
}

INSTANTIATE_TEST_SUITE_P(Threads, SpriteSources, ::testing::Values(1, 4), threadsName);

}  // namespace
}  // namespace vorlim
