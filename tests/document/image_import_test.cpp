#include "document/image_import.h"

#include <gtest/gtest.h>

#include "document_test_support.h"

namespace vorlim {
namespace {

using testing::TempDir;

TEST(FileNameWithoutExtension, DropsTheFolderAndTheLastExtension) {
    const std::pair<std::string, std::string> cases[] = {
        {"hero.run.png", "hero.run"},
        {".png", ".png"},
        {"hero.", "hero."},
        {"my sprite.old b", "my sprite.old b"},
        {"readme", "readme"},
        {"C:\\art\\hero.run.png", "hero.run"},
        {"/home/me/art/hero.png", "hero"},
        {"/home/me/art.v2/readme", "readme"},
        {"C:\\art/mixed\\x.y.z", "x.y"},
        {"/home/me/.png", ".png"},
        {"my sprite.png", "my sprite"},
        {"a.b c.png", "a.b c"},
        {"..png", "."},
        {"", ""},
        {"/home/me/", ""},
    };
    for (const auto& [path, name] : cases) EXPECT_EQ(fileNameWithoutExtension(path), name) << path;
}

class ImageImportTest : public ::testing::Test {
  protected:
    TempDir dir;
    Editor editor;

    std::string png(const std::string& name, int width, int height) {
        const std::string path = dir.file(name);
        EXPECT_TRUE(testing::writeTestPng(path, width, height));
        return path;
    }
};

TEST_F(ImageImportTest, AddsASelectedSpriteAtNaturalSize) {
    const std::string path = png("hero.run.png", 48, 24);
    ASSERT_TRUE(addSpriteFromFile(editor, path));
    ASSERT_EQ(editor.doc.elements.size(), 1u);
    const SpriteElement& e = editor.doc.elements[0];
    EXPECT_EQ(e.tag, 1);
    EXPECT_EQ(e.x, 0);
    EXPECT_EQ(e.y, 0);
    EXPECT_EQ(e.width, 48);
    EXPECT_EQ(e.height, 24);
    EXPECT_EQ(e.sourcePath, path);
    EXPECT_EQ(e.name, "hero.run");
    EXPECT_EQ(e.selected, 1);
    EXPECT_EQ(e.lockAspect, 1);
    EXPECT_EQ(editor.doc.selectedIndex, 0);
}

TEST_F(ImageImportTest, TheSameFileTwiceSharesOneEntry) {
    const std::string path = png("hero.png", 20, 10);
    ASSERT_TRUE(addSpriteFromFile(editor, path));
    const auto preview = editor.doc.imageCache.at(path).thumbnail;
    ASSERT_TRUE(addSpriteFromFile(editor, path));
    EXPECT_EQ(editor.doc.elements.size(), 2u);
    EXPECT_EQ(editor.doc.imageCache.size(), 1u);
    EXPECT_EQ(editor.doc.imageCache.at(path).thumbnail, preview) << "decoded again";
    EXPECT_EQ(editor.doc.elements[0].selected, 0);
    EXPECT_EQ(editor.doc.elements[1].selected, 1);
    EXPECT_EQ(editor.doc.selectedIndex, 1);
}

TEST_F(ImageImportTest, SkipsAFileThatDoesNotDecode) {
    const std::string first = png("first.png", 10, 10);
    const std::string broken = dir.file("broken.png");
    testing::writeBytes(broken, "not an image");
    const std::string third = png("third.png", 30, 5);

    std::vector<std::string> skipped;
    ASSERT_TRUE(addImageFiles(editor, {first, broken, third}, &skipped));
    ASSERT_EQ(editor.doc.elements.size(), 2u);
    EXPECT_EQ(editor.doc.elements[0].sourcePath, first);
    EXPECT_EQ(editor.doc.elements[1].sourcePath, third);
    EXPECT_EQ(editor.doc.elements[0].selected, 0);
    EXPECT_EQ(editor.doc.elements[1].selected, 1);
    EXPECT_EQ(editor.doc.selectedIndex, 1);
    EXPECT_EQ(skipped, std::vector<std::string>{broken});
    EXPECT_FALSE(editor.doc.imageCache.contains(broken));
}

TEST_F(ImageImportTest, NothingChangesWhenNoFileDecodes) {
    ASSERT_TRUE(addSpriteFromFile(editor, png("kept.png", 4, 4)));
    editor.doc.elements[0].x = 7;
    EXPECT_FALSE(addImageFiles(editor, {"", dir.file("missing.png")}));
    EXPECT_FALSE(addSpriteFromFile(editor, ""));
    ASSERT_EQ(editor.doc.elements.size(), 1u);
    EXPECT_EQ(editor.doc.elements[0].selected, 1);
    EXPECT_EQ(editor.doc.elements[0].x, 7);
    EXPECT_EQ(editor.doc.selectedIndex, 0);
    EXPECT_EQ(editor.doc.imageCache.size(), 1u);
}

}  // namespace
}  // namespace vorlim
