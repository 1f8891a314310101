// Outputs that would overwrite one another or an input, among as many inputs as a large pack
// names: a file is known by its inode, whatever name or link reaches it.
#include "io/file_identity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

class FileClashTest : public ::testing::Test {
  protected:
    static constexpr std::size_t kInputs = 300;
    test::TempDir dir;
    std::vector<std::string> inputs;

    void SetUp() override {
        for (std::size_t i = 0; i < kInputs; ++i) {
            inputs.push_back(dir.file("sprite" + std::to_string(i) + ".png"));
            test::writeFileText(inputs.back(), "png");
        }
    }
};

TEST_F(FileClashTest, AnOutputLinkedToAnInputClashesWithThatInput) {
    for (const std::size_t input : {std::size_t{0}, std::size_t{150}, kInputs - 1}) {
        const std::string link = dir.file("sheet" + std::to_string(input) + ".png");
        fs::create_hard_link(inputs[input], link);
        const std::vector<std::string> outputs{dir.file("sheet.xml"), link};
        const std::optional<FileClash> clash = findFileClash(outputs, inputs);
        ASSERT_TRUE(clash) << input;
        EXPECT_EQ(clash->output, 1u);
        EXPECT_EQ(clash->other, input);
        EXPECT_TRUE(clash->otherIsInput);
    }
}

TEST_F(FileClashTest, AnInputNamedTwiceIsKnownByItsFirstPlace) {
    inputs.push_back(inputs[70]);
    const std::vector<std::string> outputs{inputs[70]};
    const std::optional<FileClash> clash = findFileClash(outputs, inputs);
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->other, 70u);
}

TEST_F(FileClashTest, OutputsOfTheirOwnClashWithNothingButEachOther) {
    const std::vector<std::string> apart{dir.file("sheet.png"), dir.file("sheet.xml")};
    EXPECT_FALSE(findFileClash(apart, inputs));
    const std::vector<std::string> twice{dir.file("sheet.png"), dir.file("./sheet.png")};
    const std::optional<FileClash> clash = findFileClash(twice, inputs);
    ASSERT_TRUE(clash);
    EXPECT_EQ(clash->output, 1u);
    EXPECT_EQ(clash->other, 0u);
    EXPECT_FALSE(clash->otherIsInput);
}

}  // namespace
}  // namespace vorlim
