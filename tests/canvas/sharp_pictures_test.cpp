#include <gtest/gtest.h>

#include <atomic>

#include "canvas/canvas_render.h"
#include "canvas/sharp_pictures.h"
#include "canvas_test_support.h"
#include "image/image_ops.h"

namespace vorlim {
namespace {

using testing_support::solidImage;
using testing_support::sprite;

// A 64 x 64 source with one-pixel detail that no preview keeps.
Image checker() {
    Image image = *Image::create(64, 64);
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const bool on = (x + y) % 2 == 0;
            image.setPixel(x, y, on ? Rgba8{250, 20, 20, 255} : Rgba8{20, 20, 250, 255});
        }
    }
    return image;
}

// One sprite of "art.png" at (10, 20), drawn 64 x 64 from an 8 x 8 flat preview.
Document oneSprite() {
    Document doc;
    doc.canvasWidth = doc.canvasHeight = 512;
    doc.imageCache["art.png"] = CachedImage{solidImage(8, 8, {128, 20, 128, 255}), 64, 64};
    doc.elements.push_back(sprite(10, 20, 64, 64, "art.png"));
    return doc;
}

SharpPictures::Options fromChecker(std::atomic<int>* decodes = nullptr) {
    SharpPictures::Options options;
    options.decode = [decodes](const std::string& path) -> std::optional<Image> {
        if (decodes) ++*decodes;
        if (path != "art.png") return std::nullopt;
        return checker();
    };
    return options;
}

TEST(SharpPictures, ThePreviewShowsUntilTheSourcesPixelsAreReady) {
    const Document doc = oneSprite();
    const Image described = testing_support::paintedCanvas(doc);
    SharpPictures sharp(fromChecker());
    CanvasRenderer renderer;
    renderer.setSharpPictures(&sharp);
    renderer.render(doc);
    EXPECT_EQ(renderer.picture().pixels, described.pixels);  // nothing made yet

    sharp.startWanted();
    sharp.waitUntilIdle();
    ASSERT_TRUE(sharp.collectFinished());
    const PixelRect changed = renderer.render(doc);
    EXPECT_EQ(changed, (PixelRect{10, 20, 64, 64}));
    const Image source = checker();
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            ASSERT_EQ(renderer.picture().pixel(10 + x, 20 + y), source.pixel(x, y))
                << x << "," << y;
        }
    }

    // Off again: the described picture, pixel for pixel.
    renderer.setSharpPictures(nullptr);
    renderer.render(doc);
    EXPECT_EQ(renderer.picture().pixels, described.pixels);
}

TEST(SharpPictures, EachFileIsDecodedOnceForAllItsSizesAndAFailureKeepsThePreview) {
    Document doc = oneSprite();
    doc.elements.push_back(sprite(100, 100, 32, 32, "art.png"));
    doc.elements.push_back(sprite(200, 100, 32, 48, "art.png"));
    doc.imageCache["gone.png"] = CachedImage{solidImage(8, 8, {1, 2, 3, 255}), 16, 16};
    doc.elements.push_back(sprite(300, 300, 16, 16, "gone.png"));
    std::atomic<int> decodes = 0;
    SharpPictures sharp(fromChecker(&decodes));
    CanvasRenderer renderer;
    renderer.setSharpPictures(&sharp);
    renderer.render(doc);
    sharp.startWanted();
    sharp.waitUntilIdle();
    EXPECT_TRUE(sharp.collectFinished());
    EXPECT_EQ(decodes.load(), 2);  // art.png once, gone.png once
    EXPECT_EQ(sharp.bytesHeld(), std::size_t{(64 * 64 + 32 * 32 + 32 * 48) * 4});
    renderer.render(doc);
    EXPECT_EQ(renderer.picture().pixel(305, 305), (Rgba8{1, 2, 3, 255}));
}

// The file changed and was read again (Undo, Open): its new preview asks for a new picture.
TEST(SharpPictures, ANewPreviewOfTheFileIsANewPicture) {
    Document doc = oneSprite();
    SharpPictures sharp(fromChecker());
    CanvasRenderer renderer;
    renderer.setSharpPictures(&sharp);
    renderer.render(doc);
    sharp.startWanted();
    sharp.waitUntilIdle();
    ASSERT_TRUE(sharp.collectFinished());
    renderer.render(doc);
    doc.imageCache["art.png"].thumbnail = solidImage(8, 8, {9, 9, 9, 255});
    renderer.render(doc);
    EXPECT_EQ(renderer.picture().pixel(40, 50), (Rgba8{9, 9, 9, 255}));  // its preview, for now
}

TEST(SharpPictures, OnlyWhatIsWantedNowIsMade) {
    SharpPictures sharp(fromChecker());
    EXPECT_EQ(sharp.find("art.png", 40, 40), nullptr);
    sharp.startWanted();
    sharp.waitUntilIdle();
    EXPECT_EQ(sharp.find("art.png", 50, 50), nullptr);  // wanted, but not handed over yet
    EXPECT_TRUE(sharp.collectFinished());
    EXPECT_NE(sharp.find("art.png", 40, 40), nullptr);
    EXPECT_EQ(sharp.bytesHeld(), std::size_t{40 * 40 * 4});
    // Too large for its share of the budget: never made.
    SharpPictures small({64 * 64 * 4, fromChecker().decode, {}});
    EXPECT_EQ(small.find("art.png", 64, 64), nullptr);
    small.startWanted();
    small.waitUntilIdle();
    EXPECT_FALSE(small.collectFinished());
}

// Nobody collecting (a modal dialog open, say): the worker stops at the budget, then goes on.
TEST(SharpPictures, UncollectedPicturesNeverPassTheBudget) {
    constexpr std::size_t kBudget = 8 * 64 * 64 * 4;
    SharpPictures sharp({kBudget, fromChecker().decode, {}});
    for (int i = 0; i < 20; ++i) EXPECT_EQ(sharp.find("art.png", 64, 64 - i), nullptr);
    sharp.startWanted();
    int rounds = 0;
    while (true) {
        sharp.waitUntilIdle();
        if (!sharp.collectFinished()) break;
        ++rounds;
        EXPECT_LE(sharp.bytesHeld(), kBudget);
        ASSERT_LT(rounds, 30);
    }
    EXPECT_GT(rounds, 1);  // it had to wait for a collect at least once
    EXPECT_NE(sharp.find("art.png", 64, 64), nullptr);  // the last made (by size) are kept
}

// 1000 sprites of 2048 x 2048: the cache holds what its budget allows, the newest ones.
TEST(SharpCache, StaysWithinItsBudgetOnAThousandLargeSprites) {
    constexpr std::size_t kBudget = std::size_t{256} << 20;
    constexpr std::size_t kPicture = std::size_t{2048} * 2048 * 4;
    SharpCache cache(kBudget);
    // One image stands for every picture: the accounting is by drawn size.
    const auto image = std::make_shared<const Image>(*Image::create(1, 1));
    for (int i = 0; i < 1000; ++i) {
        cache.insert({"sprite" + std::to_string(i) + ".png", 2048, 2048, nullptr}, image);
        ASSERT_LE(cache.bytesHeld(), kBudget) << i;
    }
    EXPECT_EQ(cache.size(), kBudget / kPicture);
    EXPECT_TRUE(cache.contains({"sprite999.png", 2048, 2048, nullptr}));
    EXPECT_FALSE(cache.contains({"sprite0.png", 2048, 2048, nullptr}));

    // A use keeps an entry from being the next one dropped.
    ASSERT_NE(cache.find({"sprite984.png", 2048, 2048, nullptr}), nullptr);
    cache.insert({"one-more.png", 2048, 2048, nullptr}, image);
    EXPECT_TRUE(cache.contains({"sprite984.png", 2048, 2048, nullptr}));
    EXPECT_FALSE(cache.contains({"sprite985.png", 2048, 2048, nullptr}));
}

}  // namespace
}  // namespace vorlim
