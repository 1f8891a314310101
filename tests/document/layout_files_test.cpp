#include "document/layout_files.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "document/image_import.h"
#include "document/layout_text.h"
#include "document/undo.h"
#include "document_test_support.h"
#include "io/file_write_faults.h"

namespace vorlim {
namespace {

using testing::makeSprite;
using testing::RecordingViews;
using testing::TempDir;
using testing::writeBytes;

std::string contentOf(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(LayoutSavePath, AppendsTheExtensionUnlessTheNameHasIt) {
    const std::pair<std::string, std::string> cases[] = {
        {"level1", "level1.layout"},
        {"level1.txt", "level1.txt.layout"},
        {"level1.LAYOUT", "level1.LAYOUT"},
        {"level1.layout", "level1.layout"},
        {".layout", ".layout.layout"},
        {"C:\\maps\\a", "C:\\maps\\a.layout"},
        {"C:\\maps\\a.Layout", "C:\\maps\\a.Layout"},
        {"C:\\maps\\.layout", "C:\\maps\\.layout.layout"},
        {"/home/me/maps/.layout", "/home/me/maps/.layout.layout"},
        {"/home/me/maps.layout/level1", "/home/me/maps.layout/level1.layout"},
        {"level1.lay out", "level1.lay out.layout"},
        {"level1. layout", "level1. layout.layout"},
        {"my level.layout", "my level.layout"},
        {"level1.", "level1..layout"},
        {"level1.layouts", "level1.layouts.layout"},
        {"..layout", "..layout"},
    };
    for (const auto& [chosen, saved] : cases) EXPECT_EQ(layoutSavePath(chosen), saved) << chosen;
}

class LayoutFilesTest : public ::testing::Test {
  protected:
    TempDir dir;
    Editor editor;
    RecordingViews views;

    void SetUp() override {
        editor.setViews(&views);
        pushUndoSnapshot(editor);
    }
    void addSprites() {
        editor.doc.elements = {
            makeSprite(10, 20.5f, 64, 32, dir.file("a|b.png"), "pipe | name"),
            makeSprite(-3.25f, 0, 1, 1, dir.file("\u00E9t\u00E9.png"), "two\r\nlines", 0),
            makeSprite(0, 0, 0, 0, "", ""),
        };
        pushUndoSnapshot(editor);
    }
    // The document stays as it was: same elements, same history.
    void expectUnchanged(const std::string& beforeText, std::size_t undoEntries) {
        EXPECT_EQ(serializeLayout(editor.doc.elements), beforeText);
        EXPECT_EQ(editor.history.undoStack.size(), undoEntries);
    }
};

TEST_F(LayoutFilesTest, SaveThenOpenRestoresTheSpritesAndRestartsTheHistory) {
    addSprites();
    const std::string saved = serializeLayout(editor.doc.elements);
    const std::string path = dir.file("level.layout");
    ASSERT_TRUE(writeLayoutFile(editor, path));
    EXPECT_EQ(contentOf(path), saved);

    editor.doc.elements[0].name = "edited";
    editor.doc.elements.pop_back();
    pushUndoSnapshot(editor);
    undo(editor);
    views.calls.clear();

    ASSERT_EQ(readLayoutFile(editor, path), LayoutReadResult::Loaded);
    EXPECT_EQ(serializeLayout(editor.doc.elements), saved);
    EXPECT_EQ(editor.doc.elements[0].name, "pipe | name");
    EXPECT_EQ(editor.doc.elements[1].name, "two\r\nlines");
    EXPECT_EQ(editor.history.undoStack.size(), 1u);
    EXPECT_TRUE(editor.history.redoStack.empty());
    EXPECT_EQ(views.calls, (std::vector<std::string>{"rebuildSpriteList", "showProperties(-1)",
                                                     "redrawCanvas", "setDeleteEnabled(false)",
                                                     "setUndoRedoEnabled(false,false)"}));
}

TEST_F(LayoutFilesTest, SavingReplacesAnExistingFile) {
    const std::string path = dir.file("level.layout");
    writeBytes(path, std::string(5000, 'x'));
    addSprites();
    ASSERT_TRUE(writeLayoutFile(editor, path));
    EXPECT_EQ(contentOf(path), serializeLayout(editor.doc.elements));
}

TEST_F(LayoutFilesTest, AFailedSaveLeavesTheOldFileAsItWas) {
    const std::string path = dir.file("level.layout");
    const std::string old = "1|1.00|2.00|3.00|4.00|B64:|B64:aGVybw==|1\r\n";
    addSprites();
    for (FileWriteStep step : {FileWriteStep::Create, FileWriteStep::Write, FileWriteStep::Sync,
                               FileWriteStep::Close, FileWriteStep::Rename}) {
        writeBytes(path, old);
        ScopedFileWriteFault fault(step, 1, ENOSPC);
        EXPECT_FALSE(writeLayoutFile(editor, path)) << static_cast<int>(step);
        EXPECT_TRUE(fault.fired()) << static_cast<int>(step);
        EXPECT_EQ(contentOf(path), old) << static_cast<int>(step);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()),
                                std::filesystem::directory_iterator()),
                  1)
            << "a temporary file was left behind";
    }
    EXPECT_FALSE(writeLayoutFile(editor, dir.file("no such folder/level.layout")));
}

TEST_F(LayoutFilesTest, AnEmptyDocumentIsAZeroByteFileThatOpensAsNothing) {
    const std::string path = dir.file("empty.layout");
    ASSERT_TRUE(writeLayoutFile(editor, path));
    EXPECT_EQ(std::filesystem::file_size(path), 0u);

    addSprites();
    const std::string before = serializeLayout(editor.doc.elements);
    EXPECT_EQ(readLayoutFile(editor, path), LayoutReadResult::NothingToRead);
    expectUnchanged(before, 2);
}

TEST_F(LayoutFilesTest, MissingFoldersAndOtherNonFilesAreNothingToRead) {
    addSprites();
    const std::string before = serializeLayout(editor.doc.elements);
    const std::string fifo = dir.file("pipe.layout");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path :
         {dir.file("missing.layout"), dir.path().string(), fifo, std::string()}) {
        EXPECT_EQ(readLayoutFile(editor, path), LayoutReadResult::NothingToRead) << path;
        expectUnchanged(before, 2);
    }
}

TEST_F(LayoutFilesTest, AFileThatCannotBeReadInFullIsReported) {
    addSprites();
    const std::string before = serializeLayout(editor.doc.elements);
    // A sparse file beyond what a layout may be: it exists but is refused.
    const std::string huge = dir.file("huge.layout");
    writeBytes(huge, "1|1|1|1|1|B64:|B64:|1\r\n");
    std::filesystem::resize_file(huge, (std::uintmax_t{1} << 31) + 1);
    EXPECT_EQ(readLayoutFile(editor, huge), LayoutReadResult::CouldNotRead);
    expectUnchanged(before, 2);
}

TEST_F(LayoutFilesTest, AFileWithoutReadPermissionIsReported) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: file permissions do not apply";
    addSprites();
    const std::string before = serializeLayout(editor.doc.elements);
    const std::string locked = dir.file("locked.layout");
    writeBytes(locked, "1|1|1|1|1|B64:|B64:|1\r\n");
    std::filesystem::permissions(locked, std::filesystem::perms::none);
    EXPECT_EQ(readLayoutFile(editor, locked), LayoutReadResult::CouldNotRead);
    expectUnchanged(before, 2);
}

TEST_F(LayoutFilesTest, ReadsAnyFileLineByLine) {
    struct FileCase {
        std::string bytes;
        std::size_t sprites;
        std::int32_t firstTag;
    };
    const FileCase cases[] = {
        {"\xEF\xBB\xBF"
         "1|5|6|7|8|B64:|B64:aGVybw==|1\r\n2|0|0|0|0|B64:|B64:|1\r\n",
         2, 0},
        {"not a layout\nat all\n", 0, 0},
        {"7|1|1|1|1|B64:|B64:|1\r\n\r\njunk\r\n", 2, 7},
        {std::string("3|1|1|1|1|B64:|B64:|1\r\n\0"
                     "4|1|1|1|1|B64:|B64:|1\r\n",
                     47),
         1, 3},
    };
    for (const FileCase& c : cases) {
        const std::string path = dir.file("odd.layout");
        writeBytes(path, c.bytes);
        addSprites();
        ASSERT_EQ(readLayoutFile(editor, path), LayoutReadResult::Loaded);
        ASSERT_EQ(editor.doc.elements.size(), c.sprites);
        if (c.sprites > 0) {
            EXPECT_EQ(editor.doc.elements[0].tag, c.firstTag);
        }
        EXPECT_EQ(editor.history.undoStack.size(), 1u);
    }
    EXPECT_EQ(editor.doc.elements.size(), 1u);
}

TEST_F(LayoutFilesTest, NewEmptiesTheDocumentButKeepsTheCanvas) {
    const std::string image = dir.file("hero.png");
    ASSERT_TRUE(testing::writeTestPng(image, 8, 8));
    ASSERT_TRUE(addSpriteFromFile(editor, image));
    pushUndoSnapshot(editor);
    undo(editor);
    editor.doc.canvasWidth = editor.doc.canvasHeight = 4096;
    editor.doc.gridEnabled = 0;
    editor.doc.selectedIndex = 0;
    views.calls.clear();

    resetToEmptyLayout(editor);
    EXPECT_TRUE(editor.doc.elements.empty());
    EXPECT_TRUE(editor.doc.imageCache.empty());
    EXPECT_EQ(editor.doc.canvasWidth, 4096);
    EXPECT_EQ(editor.doc.gridEnabled, 0);
    EXPECT_EQ(editor.doc.selectedIndex, -1);
    EXPECT_EQ(editor.history.undoStack, std::deque<std::string>{""});
    EXPECT_TRUE(editor.history.redoStack.empty());
    EXPECT_EQ(views.calls, (std::vector<std::string>{"rebuildSpriteList", "showProperties(-1)",
                                                     "redrawCanvas", "setDeleteEnabled(false)",
                                                     "setUndoRedoEnabled(false,false)"}));
}

}  // namespace
}  // namespace vorlim
