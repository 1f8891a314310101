#include "export/sprite_compose.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <vector>

#include "export/atlas_export.h"
#include "image/codecs/image_codecs.h"
#include "image/image_ops.h"
#include "support/test_files.h"
#include "support/thread_limit.h"

namespace vorlim {
namespace {

Image noise(int width, int height, std::mt19937& random) {
    Image image = *Image::create(width, height);
    std::uniform_int_distribution<int> byte(0, 255);
    for (std::uint8_t& channel : image.pixels) channel = static_cast<std::uint8_t>(byte(random));
    return image;
}

SpriteElement placed(const std::string& path, float x, float y, float width, float height) {
    SpriteElement e;
    e.tag = 1;
    e.sourcePath = path;
    e.name = path;
    e.x = x;
    e.y = y;
    e.width = width;
    e.height = height;
    return e;
}

// Half-transparent noise sprites that overlap, small and large, scaled and not, partly off the
// sheet, of no drawable size, and of files that do not decode.
struct Layout {
    std::map<std::string, Image> files;
    ElementList sprites;

    Layout() {
        std::mt19937 random(7);
        std::uniform_int_distribution<int> side(8, 90);
        for (int i = 0; i < 12; ++i) {
            files.emplace("f" + std::to_string(i), noise(side(random), side(random), random));
        }
        files.emplace("large", noise(300, 200, random));
        files.emplace("wide", noise(800, 500, random));
        std::uniform_real_distribution<float> where(-60, 560);
        std::uniform_int_distribution<int> pick(0, 11);
        std::uniform_real_distribution<float> scale(0.4f, 2.5f);
        for (int i = 0; i < 150; ++i) {
            const std::string path = "f" + std::to_string(pick(random));
            const Image& image = files.at(path);
            const float s = i % 3 == 0 ? 1.0f : scale(random);
            sprites.push_back(placed(path, std::round(where(random)) + (i % 4 == 1 ? 0.5f : 0),
                                     std::round(where(random)), static_cast<float>(image.width) * s,
                                     static_cast<float>(image.height) * s));
            if (i == 40) sprites.push_back(placed("large", -30.5f, 20, 900, 700));
            if (i == 80) sprites.push_back(placed("wide", 10, 30, 800, 500));
            if (i == 90) sprites.push_back(placed("missing", 0, 0, 50, 50));
            if (i == 100) sprites.push_back(placed("f1", 10, 10, 0.4f, 30));
            if (i == 110) {
                sprites.push_back(placed("f2", std::numeric_limits<float>::quiet_NaN(), 0, 9, 9));
            }
        }
    }

    ImageDecoder decoder() const {
        return [this](const std::string& path) -> std::optional<Image> {
            const auto it = files.find(path);
            if (it == files.end()) return std::nullopt;
            return it->second;
        };
    }

    // The sprites drawn one by one, as the export defines it.
    Image drawnOneByOne(int side) const {
        Image canvas = *Image::create(side, side);
        for (const SpriteElement& e : sprites) {
            const auto it = files.find(e.sourcePath);
            const auto x = toDrawingPixel(e.x), y = toDrawingPixel(e.y);
            const auto w = toDrawingPixel(e.width), h = toDrawingPixel(e.height);
            if (it == files.end() || !x || !y || !w || !h) continue;
            drawImageScaled(canvas, it->second, *x, *y, *w, *h, BlendRule::SourceOver,
                            boundsOf(canvas));
        }
        return canvas;
    }
};

class ComposeSprites : public ::testing::TestWithParam<int> {
  protected:
    test::ThreadLimit threads{GetParam()};
};

TEST_P(ComposeSprites, EqualsDrawingTheSpritesOneByOne) {
    const Layout layout;
    Image canvas = *Image::create(600, 600);
    std::vector<std::string> done;
    ComposeHooks hooks;
    hooks.decode = layout.decoder();
    hooks.spriteDone = [&](std::size_t index, bool decoded) {
        done.push_back(std::to_string(index) + (decoded ? "" : " skipped"));
    };
    ASSERT_TRUE(composeSprites(canvas, layout.sprites, hooks));

    const Image expected = layout.drawnOneByOne(600);
    std::size_t differing = 0;
    for (std::size_t i = 0; i < canvas.pixels.size(); ++i) {
        differing += canvas.pixels[i] != expected.pixels[i];
    }
    EXPECT_EQ(differing, 0u);

    ASSERT_EQ(done.size(), layout.sprites.size());
    for (std::size_t i = 0; i < done.size(); ++i) {
        const bool decodes = layout.files.contains(layout.sprites[i].sourcePath);
        EXPECT_EQ(done[i], std::to_string(i) + (decodes ? "" : " skipped"));
    }
}

TEST_P(ComposeSprites, ACancelStopsTheDrawing) {
    const Layout layout;
    Image canvas = *Image::create(600, 600);
    WorkProgress progress;
    progress.requestCancel();
    ComposeHooks hooks;
    hooks.decode = layout.decoder();
    hooks.progress = &progress;
    EXPECT_FALSE(composeSprites(canvas, layout.sprites, hooks));
    EXPECT_EQ(progress.done(), 0u);
}

// Twenty sprites of one file used to decode it twenty times; a small file claiming a huge
// picture made that seconds each.
TEST_P(ComposeSprites, ExportDecodesEachDistinctFileOnce) {
    test::TempDir dir;
    Layout layout;
    Document doc;
    doc.canvasWidth = doc.canvasHeight = 512;
    const std::vector<std::string> names{"f3", "f4", "missing"};
    for (int i = 0; i < 20; ++i) {
        const std::string& name = names[static_cast<std::size_t>(i) % names.size()];
        doc.elements.push_back(
            placed(dir.file(name), static_cast<float>(i) * 20, static_cast<float>(i) * 10, 64, 40));
    }
    std::mutex mutex;
    std::map<std::string, int> reads;
    ExportObserver observer;
    observer.decode = [&](const std::string& path) {
        {
            const std::lock_guard lock(mutex);
            ++reads[path];
        }
        return layout.decoder()(path.substr(path.rfind('/') + 1));
    };
    const ExportPaths paths = exportPathsFor(dir.file("sheet"));
    ASSERT_EQ(exportAtlas(doc, paths, observer), ExportResult::Success);
    EXPECT_EQ(reads, (std::map<std::string, int>{
                         {dir.file("f3"), 1}, {dir.file("f4"), 1}, {dir.file("missing"), 1}}));

    std::optional<Image> sheet = loadImageFile(paths.png);
    ASSERT_TRUE(sheet);
    layout.sprites = doc.elements;
    for (SpriteElement& e : layout.sprites)
        e.sourcePath = e.sourcePath.substr(e.sourcePath.rfind('/') + 1);
    EXPECT_TRUE(sheet->pixels == layout.drawnOneByOne(512).pixels);
}

std::string threadsName(const ::testing::TestParamInfo<int>& param) {
    return std::to_string(param.param) + "threads";
}

INSTANTIATE_TEST_SUITE_P(Threads, ComposeSprites, ::testing::Values(1, 4), threadsName);

}  // namespace
}  // namespace vorlim
