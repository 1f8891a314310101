// inspect on sheets with each kind of problem made on purpose, and its measures of a known sheet.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "image/png/png_writer.h"
#include "import/atlas_inspect.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

// A 10 x 10 sheet: its left half opaque, its right half transparent.
void writeSheet(const std::string& path, int width = 10, int height = 10) {
    Image image = *Image::create(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width / 2; ++x) image.setPixel(x, y, {255, 0, 0, 255});
    }
    ASSERT_TRUE(writePngFile(image, path));
}

std::string frame(const std::string& name, int x, int y, int w, int h) {
    return R"({"filename": ")" + name + R"(", "frame": {"x": )" + std::to_string(x) + R"(, "y": )" +
           std::to_string(y) + R"(, "w": )" + std::to_string(w) + R"(, "h": )" + std::to_string(h) +
           "}}";
}

std::string atlas(const std::vector<std::string>& frames, const std::string& image = "sheet.png",
                  int side = 10) {
    std::string list;
    for (const std::string& f : frames) list += (list.empty() ? "" : ",") + f;
    return R"({"frames": [)" + list + R"(], "meta": {"image": ")" + image + R"(", "size": {"w": )" +
           std::to_string(side) + R"(, "h": )" + std::to_string(side) + "}}}";
}

TEST(Inspect, MeasuresWhatTheFramesCoverAndHowMuchOfThemIsEmpty) {
    test::TempDir dir;
    writeSheet(dir.file("sheet.png"));
    // Half over the opaque half, half over the transparent; an alias lies on the first.
    test::writeFileText(dir.file("a.json"),
                        atlas({frame("a", 3, 0, 4, 5), frame("b", 3, 0, 4, 5)}));
    auto report = inspectAtlas(dir.file("a.json"));
    ASSERT_TRUE(std::holds_alternative<AtlasReport>(report)) << std::get<std::string>(report);
    const AtlasReport& r = std::get<AtlasReport>(report);
    ASSERT_EQ(r.sheets.size(), 1u);
    EXPECT_EQ(r.sheets[0].sprites, 2u);
    EXPECT_DOUBLE_EQ(r.sheets[0].covered, 0.2);
    ASSERT_TRUE(r.sheets[0].transparentInFrames);
    EXPECT_DOUBLE_EQ(*r.sheets[0].transparentInFrames, 0.5);
    EXPECT_EQ(r.sheets[0].rgbaBytes, 400u);
    EXPECT_TRUE(r.problems.empty()) << r.problems.front();
}

TEST(Inspect, FindsEachKindOfProblem) {
    struct Case {
        std::string name;
        std::string text;
        std::string problem;
    };
    const std::vector<Case> cases{
        {"a frame outside its sheet", atlas({frame("edge", 8, 8, 4, 4)}),
         "the sprite 'edge' at 8,8 4x4 lies outside its sheet of 10x10"},
        {"overlapping frames", atlas({frame("a", 0, 0, 5, 5), frame("b", 4, 4, 5, 5)}),
         "the sprites 'a' (0,0 5x5) and 'b' (4,4 5x5) overlap"},
        {"a name given twice", atlas({frame("a", 0, 0, 2, 2), frame("a", 4, 0, 2, 2)}),
         "the name 'a' is given twice"},
        {"a missing image", atlas({frame("a", 0, 0, 2, 2)}, "gone.png"), "is missing"},
        {"an image of another size", atlas({frame("a", 0, 0, 2, 2)}, "sheet.png", 12),
         "is 10x10, not the 12x12 the data file says"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        writeSheet(dir.file("sheet.png"));
        test::writeFileText(dir.file("a.json"), c.text);
        auto report = inspectAtlas(dir.file("a.json"));
        ASSERT_TRUE(std::holds_alternative<AtlasReport>(report)) << std::get<std::string>(report);
        const std::vector<std::string>& problems = std::get<AtlasReport>(report).problems;
        ASSERT_EQ(problems.size(), 1u) << (problems.empty() ? "" : problems.back());
        EXPECT_NE(problems[0].find(c.problem), std::string::npos) << problems[0];
    }
}

// Each GPU format's blocks cover the sheet whole: a side that is not a multiple of the block is
// padded up to one.
TEST(Inspect, VideoMemoryPerBlockFormatCountsWholeBlocks) {
    struct Case {
        int width, height;
        std::vector<SheetMemory> memory;
    };
    const std::vector<Case> cases{
        {30,
         17,
         {{"ASTC 4x4", 640},
          {"ASTC 6x6", 240},
          {"ASTC 8x8", 192},
          {"BC1", 320},
          {"BC3", 640},
          {"BC7", 640},
          {"ETC2 RGB", 320},
          {"ETC2 RGBA", 640}}},
        {16,
         16,
         {{"ASTC 4x4", 256},
          {"ASTC 6x6", 144},
          {"ASTC 8x8", 64},
          {"BC1", 128},
          {"BC3", 256},
          {"BC7", 256},
          {"ETC2 RGB", 128},
          {"ETC2 RGBA", 256}}},
        {1,
         1,
         {{"ASTC 4x4", 16},
          {"ASTC 6x6", 16},
          {"ASTC 8x8", 16},
          {"BC1", 8},
          {"BC3", 16},
          {"BC7", 16},
          {"ETC2 RGB", 8},
          {"ETC2 RGBA", 16}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        test::TempDir dir;
        writeSheet(dir.file("sheet.png"), c.width, c.height);
        test::writeFileText(dir.file("a.json"),
                            R"({"frames": [)" + frame("a", 0, 0, 1, 1) +
                                R"(], "meta": {"image": "sheet.png", "size": {"w": )" +
                                std::to_string(c.width) + R"(, "h": )" + std::to_string(c.height) +
                                "}}}");
        auto report = inspectAtlas(dir.file("a.json"));
        ASSERT_TRUE(std::holds_alternative<AtlasReport>(report)) << std::get<std::string>(report);
        const SheetReport& sheet = std::get<AtlasReport>(report).sheets.at(0);
        EXPECT_EQ(sheet.rgbaBytes, static_cast<std::uint64_t>(c.width * c.height * 4));
        ASSERT_EQ(sheet.blockFormats.size(), c.memory.size());
        for (std::size_t i = 0; i < c.memory.size(); ++i) {
            EXPECT_EQ(sheet.blockFormats[i].format, c.memory[i].format);
            EXPECT_EQ(sheet.blockFormats[i].bytes, c.memory[i].bytes) << c.memory[i].format;
        }
    }
}

// A sheet claiming the largest size with many frames over each other is refused a measure, not
// measured for hours.
TEST(Inspect, ManyLargeFramesOverEachOtherAreNotMeasuredForEver) {
    test::TempDir dir;
    std::vector<std::string> frames;
    for (int i = 0; i < 200; ++i)
        frames.push_back(frame("f" + std::to_string(i), 0, 0, 1 << 20, 1 << 20));
    test::writeFileText(dir.file("a.json"), atlas(frames, "gone.png", 1 << 20));
    auto report = inspectAtlas(dir.file("a.json"));
    ASSERT_TRUE(std::holds_alternative<AtlasReport>(report));
    const std::vector<std::string>& problems = std::get<AtlasReport>(report).problems;
    EXPECT_TRUE(std::any_of(problems.begin(), problems.end(), [](const std::string& p) {
        return p.find("too many large frames") != std::string::npos;
    }));
}

}  // namespace
}  // namespace vorlim
