#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "document/document.h"
#include "document/layout_text.h"
#include "document_test_support.h"

namespace vorlim {
namespace {

using testing::makeSprite;
using testing::TempDir;
using testing::writeBytes;
using testing::writeTestPng;

TEST(PreviewSize, IsAHundredAndTwentyEightOnTheLongerSide) {
    struct SizeCase {
        int width, height, previewWidth, previewHeight;
    };
    const SizeCase cases[] = {
        {300, 200, 128, 85}, {200, 300, 85, 128},  {64, 64, 128, 128}, {1, 1000, 1, 128},
        {1000, 1, 128, 1},   {128, 128, 128, 128}, {1, 1, 128, 128},   {32768, 8192, 128, 32},
        {32768, 1, 128, 1},  {257, 256, 128, 127}, {0, 10, 0, 0},
    };
    for (const SizeCase& c : cases) {
        const PreviewSize got = previewSizeFor(c.width, c.height);
        EXPECT_EQ(got.width, c.previewWidth) << c.width << "x" << c.height;
        EXPECT_EQ(got.height, c.previewHeight) << c.width << "x" << c.height;
    }
}

class ImageCacheTest : public ::testing::Test {
  protected:
    TempDir dir;
    Document doc;

    std::string png(const std::string& name, int width, int height,
                    Rgba8 colour = {200, 100, 50, 255}) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(writeTestPng(path, width, height, colour));
        return path;
    }
    const Image* preview(const std::string& path) {
        auto it = doc.imageCache.find(path);
        return it == doc.imageCache.end() ? nullptr : it->second.thumbnail.get();
    }
};

TEST_F(ImageCacheTest, KeepsNaturalSizeAndAPreviewOfTheImagesOwnColours) {
    const Rgba8 colour{200, 100, 50, 128};
    const std::string path = png("wide.png", 300, 200, colour);
    ASSERT_TRUE(ensureCachedImage(doc, path));
    const CachedImage& entry = doc.imageCache.at(path);
    EXPECT_EQ(entry.width, 300);
    EXPECT_EQ(entry.height, 200);
    ASSERT_NE(entry.thumbnail, nullptr);
    EXPECT_EQ(entry.thumbnail->width, 128);
    EXPECT_EQ(entry.thumbnail->height, 85);
    // Blended onto transparent pixels, a flat half-transparent image stays as it was.
    for (int y = 0; y < entry.thumbnail->height; ++y) {
        for (int x = 0; x < entry.thumbnail->width; ++x) {
            const Rgba8 p = entry.thumbnail->pixel(x, y);
            ASSERT_NEAR(p.r, colour.r, 1) << x << "," << y;
            ASSERT_NEAR(p.g, colour.g, 1);
            ASSERT_NEAR(p.b, colour.b, 1);
            ASSERT_NEAR(p.a, colour.a, 1);
        }
    }
}

TEST_F(ImageCacheTest, RefusesEmptyMissingAndUndecodablePaths) {
    const std::string broken = dir.file("broken.png");
    writeBytes(broken, "\x89PNG\r\n\x1a\n not really");
    for (const std::string& path :
         {std::string(), dir.file("missing.png"), broken, dir.path().string()}) {
        EXPECT_FALSE(ensureCachedImage(doc, path)) << path;
    }
    EXPECT_TRUE(doc.imageCache.empty());
}

TEST_F(ImageCacheTest, OneEntryPerExactPathKeptUntilItsLastSpriteGoes) {
    const std::string path = png("hero.png", 10, 20);
    const std::string otherCase = png("HERO.png", 10, 20);
    ASSERT_TRUE(ensureCachedImage(doc, path));
    const Image* first = preview(path);
    ASSERT_TRUE(ensureCachedImage(doc, path));
    EXPECT_EQ(preview(path), first) << "the same path was decoded again";
    ASSERT_TRUE(ensureCachedImage(doc, otherCase));
    EXPECT_EQ(doc.imageCache.size(), 2u);
    EXPECT_NE(preview(otherCase), first);

    doc.elements = {makeSprite(0, 0, 10, 20, path, "a"), makeSprite(0, 0, 10, 20, path, "b")};
    doc.elements.erase(doc.elements.begin());
    releaseCacheEntryIfUnused(doc, path);
    EXPECT_TRUE(doc.imageCache.contains(path));
    doc.elements.clear();
    releaseCacheEntryIfUnused(doc, path);
    EXPECT_FALSE(doc.imageCache.contains(path));
    EXPECT_TRUE(doc.imageCache.contains(otherCase));

    clearImageCache(doc);
    EXPECT_TRUE(doc.imageCache.empty());
}

// A rebuild keeps the previews of files that did not change and rereads the others, so that it
// ends exactly where a rebuild from scratch would.
TEST_F(ImageCacheTest, RebuildReusesPreviewsOfUnchangedFilesOnly) {
    const std::string unchanged = png("unchanged.png", 40, 20);
    const std::string resized = png("resized.png", 40, 20);
    const std::string touched = png("touched.png", 40, 20, {1, 2, 3, 255});
    const std::string vanished = png("vanished.png", 40, 20);
    const std::string appeared = dir.file("appeared.png");
    Editor editor;
    for (const std::string& path : {unchanged, resized, touched, vanished, appeared}) {
        editor.doc.elements.push_back(makeSprite(0, 0, 40, 20, path, "s"));
        ensureCachedImage(editor.doc, path);
    }
    auto thumbnailOf = [&](const std::string& path) {
        return editor.doc.imageCache.at(path).thumbnail;
    };
    const auto unchangedBefore = thumbnailOf(unchanged);
    const auto resizedBefore = thumbnailOf(resized);
    const auto touchedBefore = thumbnailOf(touched);

    png("resized.png", 30, 60);
    // Same bytes in size, other pixels, a later modification time.
    png("touched.png", 40, 20, {9, 8, 7, 255});
    std::filesystem::last_write_time(
        touched, std::filesystem::last_write_time(touched) + std::chrono::seconds(5));
    std::filesystem::remove(vanished);
    png("appeared.png", 8, 8);

    loadLayoutText(editor, serializeLayout(editor.doc.elements));

    const ImageCache& cache = editor.doc.imageCache;
    EXPECT_EQ(thumbnailOf(unchanged), unchangedBefore);
    EXPECT_NE(thumbnailOf(resized), resizedBefore);
    EXPECT_EQ(cache.at(resized).width, 30);
    EXPECT_EQ(cache.at(resized).height, 60);
    EXPECT_NE(thumbnailOf(touched), touchedBefore);
    EXPECT_EQ(thumbnailOf(touched)->pixel(0, 0), (Rgba8{9, 8, 7, 255}));
    EXPECT_FALSE(cache.contains(vanished));
    EXPECT_TRUE(cache.contains(appeared));

    // The same picture as a rebuild that decodes everything.
    Editor fresh;
    loadLayoutText(fresh, serializeLayout(editor.doc.elements));
    ASSERT_EQ(fresh.doc.imageCache.size(), cache.size());
    for (const auto& [path, entry] : fresh.doc.imageCache) {
        ASSERT_TRUE(cache.contains(path)) << path;
        const CachedImage& reused = cache.at(path);
        EXPECT_EQ(reused.width, entry.width);
        EXPECT_EQ(reused.height, entry.height);
        ASSERT_TRUE(reused.thumbnail && entry.thumbnail);
        EXPECT_EQ(reused.thumbnail->pixels, entry.thumbnail->pixels) << path;
    }

    // An entry no sprite uses any more is released by the rebuild.
    loadLayoutText(editor, "");
    EXPECT_TRUE(editor.doc.imageCache.empty());
    EXPECT_EQ(unchangedBefore.use_count(), 1);
}

}  // namespace
}  // namespace vorlim
