// Layout files that are not what Save writes: Open reads them all the same, line by line, up to
// the first zero byte, and replaces the document.
#include <gtest/gtest.h>

#include <random>

#include "document/layout_files.h"
#include "document/layout_text.h"
#include "document/undo.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

class HostileLayouts : public ::testing::Test {
  protected:
    test::TempDir dir;
    Editor editor;
    std::string path = dir.file("odd.layout");

    void SetUp() override {
        editor.doc.elements.push_back({7, 1, 2, 3, 4, "", "before", 0, 0});
        pushUndoSnapshot(editor);
    }

    LayoutReadResult open(std::string_view content) {
        test::writeFileText(path, content);
        return readLayoutFile(editor, path);
    }
};

TEST_F(HostileLayouts, RandomBytesGiveOneSpritePerLineBeforeTheFirstZeroByte) {
    std::mt19937 random(7);
    std::string bytes(1 << 16, '\0');
    for (char& c : bytes) c = static_cast<char>(1 + random() % 255);
    // Plant line ends so that some lines are whole.
    for (std::size_t at = 100; at + 1 < bytes.size(); at += 997) bytes.replace(at, 2, "\r\n");
    bytes[40000] = '\0';

    std::size_t lines = 0;
    const std::string_view read = std::string_view(bytes).substr(0, bytes.find('\0'));
    for (std::size_t start = 0, end; (end = read.find("\r\n", start)) != std::string_view::npos;
         start = end + 2)
        lines += end > start ? 1 : 0;
    ASSERT_GT(lines, 0u);

    EXPECT_EQ(open(bytes), LayoutReadResult::Loaded);
    EXPECT_EQ(editor.doc.elements.size(), lines);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);
}

TEST_F(HostileLayouts, OneLineOfTenMegabytes) {
    const std::string hugePath(10 << 20, 'A');
    EXPECT_EQ(open(hugePath), LayoutReadResult::Loaded);
    EXPECT_TRUE(editor.doc.elements.empty()) << "a line without CR LF is not read";

    const std::string line =
        "3|1.00|2.00|30.00|40.00|" + encodeLayoutString(hugePath) + "|B64:|0\r\n";
    EXPECT_EQ(open(line), LayoutReadResult::Loaded);
    ASSERT_EQ(editor.doc.elements.size(), 1u);
    EXPECT_EQ(editor.doc.elements[0].sourcePath, hugePath);
    EXPECT_TRUE(editor.doc.imageCache.empty()) << "no such image: drawn as a placeholder";
}

TEST_F(HostileLayouts, AHundredThousandSprites) {
    ElementList many;
    for (int i = 0; i < 100000; ++i)
        many.push_back(
            {i, float(i % 1000), float(i / 1000), 8, 8, "", "s" + std::to_string(i), 0, 0});
    EXPECT_EQ(open(serializeLayout(many)), LayoutReadResult::Loaded);
    ASSERT_EQ(editor.doc.elements.size(), many.size());
    EXPECT_EQ(editor.doc.elements.back().name, "s99999");
    EXPECT_EQ(editor.doc.elements.back().tag, 99999);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);
}

TEST_F(HostileLayouts, AZeroByteEndsTheText) {
    const std::string content =
        std::string("1|0|0|1|1|B64:|B64:YQ==|0\r\n2|0|0|1|1|B64:|B64:Yg==|0\r\n") + '\0' +
        "3|0|0|1|1|B64:|B64:Yw==|0\r\n";
    EXPECT_EQ(open(content), LayoutReadResult::Loaded);
    ASSERT_EQ(editor.doc.elements.size(), 2u);
    EXPECT_EQ(editor.doc.elements[1].name, "b");

    EXPECT_EQ(open(std::string("\0\r\n1|0|0|1|1|B64:|B64:|0\r\n", 26)), LayoutReadResult::Loaded);
    EXPECT_TRUE(editor.doc.elements.empty());
}

TEST_F(HostileLayouts, AByteOrderMarkStaysOnTheFirstLine) {
    EXPECT_EQ(open("\xEF\xBB\xBF"
                   "5|1|2|3|4|B64:|B64:YQ==|1\r\n6|1|2|3|4|B64:|B64:Yg==|0\r\n"),
              LayoutReadResult::Loaded);
    ASSERT_EQ(editor.doc.elements.size(), 2u);
    EXPECT_EQ(editor.doc.elements[0].tag, 0);
    EXPECT_EQ(editor.doc.elements[0].name, "a");
    EXPECT_EQ(editor.doc.elements[0].x, 1.0f);
    EXPECT_EQ(editor.doc.elements[0].lockAspect, 1);
    EXPECT_EQ(editor.doc.elements[1].tag, 6);
}

}  // namespace
}  // namespace vorlim
