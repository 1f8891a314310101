#include "io/file_read.h"

#include <gtest/gtest.h>

#include "support/test_files.h"

namespace vorlim {
namespace {

class HeadCheckedRead : public ::testing::Test {
  protected:
    std::optional<std::vector<std::uint8_t>> read(std::uint64_t limit,
                                                  std::uint64_t readLimit = UINT64_MAX) {
        return readWholeFile(path_, 4, [&](std::span<const std::uint8_t> head) {
            seenHead_.assign(head.begin(), head.end());
            return ReadLimit{limit, readLimit};
        });
    }
    void write(std::string_view text) { test::writeFileText(path_, text); }

    test::TempDir dir_;
    std::string path_ = dir_.file("file");
    std::vector<std::uint8_t> seenHead_;
};

TEST_F(HeadCheckedRead, JudgesTheFirstBytesThenReadsTheWholeFile) {
    write("GIF89a and more");
    const auto bytes = read(100);
    EXPECT_EQ(std::string(seenHead_.begin(), seenHead_.end()), "GIF8");
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "GIF89a and more");
}

TEST_F(HeadCheckedRead, RefusesAFileLargerThanItsHeadAllows) {
    write("GIF89a and more");
    EXPECT_FALSE(read(14).has_value());
    EXPECT_FALSE(read(0).has_value());
    EXPECT_TRUE(read(15).has_value());
}

TEST_F(HeadCheckedRead, ReadsNoFurtherThanTheHeadSaysCanMatter) {
    write("GIF89a and more");
    const auto bytes = read(UINT64_MAX, 6);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(std::string(bytes->begin(), bytes->end()), "GIF89a");
    // The head itself is always kept.
    const auto head = read(UINT64_MAX, 1);
    ASSERT_TRUE(head.has_value());
    EXPECT_EQ(std::string(head->begin(), head->end()), "GIF8");
}

TEST_F(HeadCheckedRead, AShortFileIsAllHead) {
    write("GI");
    const auto bytes = read(100);
    EXPECT_EQ(seenHead_.size(), 2u);
    ASSERT_TRUE(bytes.has_value());
    EXPECT_EQ(bytes->size(), 2u);
}

TEST_F(HeadCheckedRead, AFolderIsNotRead) {
    path_ = dir_.path().string();
    EXPECT_FALSE(read(100).has_value());
    EXPECT_TRUE(seenHead_.empty());
}

}  // namespace
}  // namespace vorlim
