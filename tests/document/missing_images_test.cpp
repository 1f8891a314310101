#include "document/missing_images.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "document/document_test_support.h"
#include "document/undo.h"

namespace vorlim {
namespace {

using testing::makeSprite;
using testing::solidImage;
using testing::TempDir;
using testing::writeTestPng;

class MissingImagesTest : public ::testing::Test {
  protected:
    // Three sprites of two files that are gone, beside one that is there.
    void SetUp() override {
        ASSERT_TRUE(writeTestPng(dir.file("here.png"), 4, 4));
        std::filesystem::create_directory(dir.file("moved"));
        add(dir.file("old/hero.png"), "Hero");
        add(dir.file("here.png"), "Here");
        add(dir.file("old/coin.png"), "Coin 1");
        add(dir.file("old/hero.png"), "Hero 2");
        pushUndoSnapshot(editor);
    }
    void add(const std::string& path, const std::string& name) {
        editor.doc.elements.push_back(makeSprite(10, 20, 30, 40, path, name));
        ensureCachedImage(editor.doc, path);
    }
    std::string pathOf(std::size_t sprite) const { return editor.doc.elements[sprite].sourcePath; }

    TempDir dir;
    Editor editor;
};

TEST_F(MissingImagesTest, ListsEachGoneFileOnceWithItsSpritesInListOrder) {
    const std::vector<MissingImage> missing = missingImages(editor.doc);
    ASSERT_EQ(missing.size(), 2u);
    EXPECT_EQ(missing[0].path, dir.file("old/hero.png"));
    EXPECT_EQ(missing[0].sprites, (std::vector<int>{0, 3}));
    EXPECT_EQ(missing[1].path, dir.file("old/coin.png"));
    EXPECT_EQ(missing[1].sprites, (std::vector<int>{2}));
}

TEST_F(MissingImagesTest, FolderFindsTheFilesOfTheirNamesOnly) {
    ASSERT_TRUE(writeTestPng(dir.file("moved/hero.png"), 8, 6));
    std::filesystem::create_directory(dir.file("moved/coin.png"));  // a folder is no file
    const std::vector<Relink> found = relinksInFolder(missingImages(editor.doc), dir.file("moved"));
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0].from, dir.file("old/hero.png"));
    EXPECT_EQ(found[0].to, dir.file("moved/hero.png"));
}

TEST_F(MissingImagesTest, RelinkPointsEverySpriteOfTheFileAndUndoesInOneStep) {
    ASSERT_TRUE(writeTestPng(dir.file("moved/hero.png"), 8, 6));
    const std::vector<Relink> done =
        relinkImages(editor, {{dir.file("old/hero.png"), dir.file("moved/hero.png")}});
    ASSERT_EQ(done.size(), 1u);
    EXPECT_EQ(pathOf(0), dir.file("moved/hero.png"));
    EXPECT_EQ(pathOf(3), dir.file("moved/hero.png"));
    EXPECT_EQ(pathOf(2), dir.file("old/coin.png"));
    const CachedImage& entry = editor.doc.imageCache.at(dir.file("moved/hero.png"));
    EXPECT_EQ(entry.width, 8);
    EXPECT_EQ(entry.height, 6);
    // The sprite keeps its place and size.
    EXPECT_EQ(editor.doc.elements[0].x, 10);
    EXPECT_EQ(editor.doc.elements[0].width, 30);
    ASSERT_EQ(missingImages(editor.doc).size(), 1u);

    undo(editor);
    EXPECT_EQ(pathOf(0), dir.file("old/hero.png"));
    EXPECT_EQ(pathOf(3), dir.file("old/hero.png"));
    EXPECT_EQ(missingImages(editor.doc).size(), 2u);
}

TEST_F(MissingImagesTest, RelinkReadsTheNewFileAnewThoughItsPathIsCached) {
    // here.png is cached at 4 x 4; it is rewritten before a gone file is pointed at it.
    ASSERT_TRUE(writeTestPng(dir.file("here.png"), solidImage(9, 3, {1, 2, 3, 255})));
    ASSERT_EQ(relinkImages(editor, {{dir.file("old/coin.png"), dir.file("here.png")}}).size(), 1u);
    EXPECT_EQ(editor.doc.imageCache.at(dir.file("here.png")).width, 9);
}

TEST_F(MissingImagesTest, AFileThatDoesNotDecodeChangesNothing) {
    testing::writeBytes(dir.file("moved/hero.png"), "not a picture");
    const std::size_t snapshots = editor.history.undoStack.size();
    EXPECT_TRUE(
        relinkImages(editor, {{dir.file("old/hero.png"), dir.file("moved/hero.png")}}).empty());
    EXPECT_EQ(pathOf(0), dir.file("old/hero.png"));
    EXPECT_EQ(editor.history.undoStack.size(), snapshots);
}

}  // namespace
}  // namespace vorlim
