// Files that are cut short, empty, not files at all, unreadable or gone by the time they are
// read: importing skips them, a rebuild draws placeholders, Open says nothing or
// "Could not read the file."; nothing crashes or blocks.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/image_import.h"
#include "document/layout_files.h"
#include "document/layout_text.h"
#include "document/undo.h"
#include "image/codecs/image_codecs.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

// One decodable file of each format.
const char* const kSamples[] = {
    "bmp/bmpsuite-2.8/html/bkgd.png",
    "bmp/bmpsuite-2.8/html/rgb24.jpg",
    "tiff/golang/blue-purple-pink.lzwcompressed.tiff",
    "bmp/bmpsuite-2.8/g/pal1.bmp",
    "tga/ftrvxmtrx/monochrome16_top_left.tga",
    "ico/image-rs/bmp-24bpp-mask.ico",
    "gif/image-rs/alpha_gif_a.gif",
};

std::string samplePath(const char* relative) {
    return (fs::path(VORLIM_CORPORA_DIR) / relative).string();
}

TEST(TruncatedImages, EveryTenthOfEveryFormatGivesAWholeImageOrNone) {
    test::TempDir dir;
    for (const char* sample : kSamples) {
        const std::vector<std::uint8_t> whole = test::readFileBytes(samplePath(sample));
        ASSERT_TRUE(decodeImage(whole).has_value()) << sample;
        for (int tenth = 0; tenth < 10; ++tenth) {
            const std::size_t length = whole.size() * static_cast<std::size_t>(tenth) / 10;
            const std::string path = dir.file("cut");
            test::writeFileText(
                path, std::string_view(reinterpret_cast<const char*>(whole.data()), length));
            const std::optional<Image> image = loadImageFile(path);
            if (tenth == 0) {
                EXPECT_FALSE(image.has_value()) << sample;
            }
            if (image) {
                EXPECT_EQ(image->pixels.size(),
                          static_cast<std::size_t>(image->width) * image->height * 4)
                    << sample << " cut at " << tenth << "/10";
            }
        }
    }
}

// A folder holding one good image and every kind of path that is not a readable image.
class HostilePaths : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string good = samplePath(kSamples[0]);
    std::string empty = dir.file("empty.png");
    std::string folder = dir.file("folder.png");
    std::string fifo = dir.file("fifo.png");
    std::string vanished = dir.file("vanished.png");
    std::string oversized = dir.file("oversized.png");

    void SetUp() override {
        test::writeFileText(empty, "");
        fs::create_directory(folder);
        ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
        // Chosen, then deleted before it is read.
        fs::copy_file(good, vanished);
        fs::remove(vanished);
        // Sparse: past the 2 GiB read limit without using the disk.
        const int fd = ::open(oversized.c_str(), O_WRONLY | O_CREAT, 0600);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(ftruncate(fd, (off_t{1} << 31) + 1), 0);
        ::close(fd);
    }

    std::vector<std::string> hostile() const { return {empty, folder, fifo, vanished, oversized}; }
};

TEST_F(HostilePaths, ImportSkipsEachAndAddsTheGoodOne) {
    Editor editor;
    std::vector<std::string> paths = hostile();
    paths.insert(paths.begin() + 2, good);
    std::vector<std::string> skipped;
    EXPECT_TRUE(addImageFiles(editor, paths, &skipped));
    ASSERT_EQ(editor.doc.elements.size(), 1u);
    EXPECT_EQ(editor.doc.elements[0].sourcePath, good);
    EXPECT_EQ(skipped, hostile());
}

TEST_F(HostilePaths, ARebuildKeepsTheirSpritesAsPlaceholders) {
    Editor editor;
    ElementList elements;
    for (const std::string& path : hostile())
        elements.push_back({1, 0, 0, 40, 30, path, "s", 0, 0});
    elements.push_back({2, 50, 0, 16, 16, good, "good", 0, 0});
    loadLayoutText(editor, serializeLayout(elements));
    ASSERT_EQ(editor.doc.elements.size(), elements.size());
    for (const std::string& path : hostile()) EXPECT_FALSE(editor.doc.imageCache.contains(path));
    EXPECT_TRUE(editor.doc.imageCache.contains(good));
}

TEST_F(HostilePaths, OpenLeavesTheDocumentAsItWas) {
    Editor editor;
    editor.doc.elements.push_back({7, 1, 2, 3, 4, "", "kept", 0, 0});
    pushUndoSnapshot(editor);
    const std::pair<std::string, LayoutReadResult> cases[] = {
        {empty, LayoutReadResult::NothingToRead},    {folder, LayoutReadResult::NothingToRead},
        {fifo, LayoutReadResult::NothingToRead},     {vanished, LayoutReadResult::NothingToRead},
        {oversized, LayoutReadResult::CouldNotRead},
    };
    for (const auto& [path, result] : cases) {
        EXPECT_EQ(readLayoutFile(editor, path), result) << path;
        ASSERT_EQ(editor.doc.elements.size(), 1u) << path;
        EXPECT_EQ(editor.doc.elements[0].name, "kept") << path;
        EXPECT_EQ(editor.history.undoStack.size(), 1u) << path;
    }
}

TEST_F(HostilePaths, AFileWithoutReadPermissionIsCouldNotReadAndSkipped) {
    if (::geteuid() == 0) GTEST_SKIP() << "running as root: permissions do not apply";
    const std::string locked = dir.file("locked.layout");
    test::writeFileText(locked, "1|0|0|1|1|B64:|B64:|0\r\n");
    fs::copy_file(good, dir.file("locked.png"));
    ASSERT_EQ(chmod(locked.c_str(), 0), 0);
    ASSERT_EQ(chmod(dir.file("locked.png").c_str(), 0), 0);
    Editor editor;
    EXPECT_EQ(readLayoutFile(editor, locked), LayoutReadResult::CouldNotRead);
    EXPECT_FALSE(addImageFiles(editor, {dir.file("locked.png")}));
    EXPECT_TRUE(editor.doc.elements.empty());
}

}  // namespace
}  // namespace vorlim
