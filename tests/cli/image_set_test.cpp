// Scale variants with the css format: the smaller variant is packed and the others placed from
// it, so that one background-position and size serve every sheet of the image-set.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "atlas/pack_atlas.h"
#include "image/png/png_writer.h"
#include "support/engine_runs.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

class ImageSet : public testing::Test {
  protected:
    void SetUp() override {
        // Even sizes; "odd" has an odd margin, so that its trims differ between the scales.
        save("wide", test::patterned(40, 12, 4, 1));
        save("tall", test::patterned(10, 30, 2, 2));
        save("odd", test::patterned(21, 21, 3, 3));
        save("odd2", test::patterned(21, 21, 3, 3));
    }

    void save(const std::string& name, const Image& image) {
        ASSERT_TRUE(writePngFile(image, tmp.file(name + ".png")));
        request.sprites.push_back({tmp.file(name + ".png"), {}, {}});
    }

    AtlasOutcome packWith(const std::vector<const char*>& formats) {
        request.output = tmp.file("ui");
        request.formats.formats.clear();
        for (const char* format : formats)
            request.formats.formats.push_back(findAtlasFormat(format));
        return packAtlas(request);
    }

    test::TempDir tmp;
    AtlasRequest request;
};

AtlasRequest packedTight(AtlasRequest request) {
    request.variants = {{"@2x", 1}, {"", 0.5}};
    request.settings.algorithm = PackAlgorithm::MaxRects;
    request.settings.autoSize = true;
    request.settings.maxSide = 48;
    request.settings.trim = true;
    request.settings.alias = true;
    request.settings.multipack = true;
    request.settings.padding = 1;
    request.settings.extrude = 1;
    return request;
}

TEST_F(ImageSet, EveryVariantLiesWhereTheSmallestDoesTimesItsRatio) {
    request = packedTight(request);
    const AtlasOutcome outcome = packWith({"css", "json-hash"});
    ASSERT_FALSE(outcome.failure) << outcome.failure->message;
    ASSERT_EQ(outcome.atlases.size(), 2u);
    const AtlasData& large = outcome.atlases[0].data;
    const AtlasData& small = outcome.atlases[1].data;
    ASSERT_GE(small.sheets.size(), 2u);
    ASSERT_EQ(large.sheets.size(), small.sheets.size());
    for (std::size_t s = 0; s < small.sheets.size(); ++s) {
        EXPECT_EQ(large.sheets[s].width, 2 * small.sheets[s].width);
        EXPECT_EQ(large.sheets[s].height, 2 * small.sheets[s].height);
        // The limits hold for the largest sheets.
        EXPECT_LE(std::max(large.sheets[s].width, large.sheets[s].height), 48);
    }
    bool trimmedDifferently = false;
    for (std::size_t i = 0; i < small.frames.size(); ++i) {
        const AtlasFrame& a = large.frames[i];
        const AtlasFrame& b = small.frames[i];
        SCOPED_TRACE(b.name);
        EXPECT_EQ(a.sheet, b.sheet);
        EXPECT_EQ(a.aliasOf, b.aliasOf);
        EXPECT_EQ(a.trimmed, b.trimmed);
        for (const auto& [big, half] : {std::pair{a.x, b.x},
                                        {a.y, b.y},
                                        {a.width, b.width},
                                        {a.height, b.height},
                                        {a.offsetX, b.offsetX},
                                        {a.offsetY, b.offsetY},
                                        {a.sourceWidth, b.sourceWidth},
                                        {a.sourceHeight, b.sourceHeight}}) {
            EXPECT_EQ(big, 2 * half);
        }
        trimmedDifferently = trimmedDifferently || a.offsetX % 2 != 0;
    }
    // The odd margin (3) is where each variant alone would trim differently.
    EXPECT_EQ(small.frames[2].offsetX * 2, 2);
    EXPECT_TRUE(small.frames[3].aliasOf) << "the same picture twice shares its region";
    EXPECT_FALSE(trimmedDifferently);
}

TEST_F(ImageSet, TheStyleSheetListsEverySheetAtItsResolution) {
    request = packedTight(request);
    const AtlasOutcome outcome = packWith({"css"});
    ASSERT_FALSE(outcome.failure) << outcome.failure->message;
    const AtlasData& small = outcome.atlases[1].data;
    const std::string css = test::readFileText(tmp.path() / "ui.css");
    const std::string first =
        "\tbackground-image: url(\"ui.png\");\n"
        "\tbackground-image: image-set(url(\"ui@2x.png\") 2x, url(\"ui.png\") 1x);\n"
        "\tbackground-size: " +
        std::to_string(small.sheets[0].width) + "px " + std::to_string(small.sheets[0].height) +
        "px;\n";
    EXPECT_NE(css.find(first), std::string::npos) << css;
    EXPECT_NE(css.find("image-set(url(\"ui@2x-1.png\") 2x, url(\"ui-1.png\") 1x)"),
              std::string::npos)
        << css;
    // The full-size sheet's own style sheet is in its pixels, the half-size sheet at half.
    EXPECT_NE(test::readFileText(tmp.path() / "ui@2x.css")
                  .find("image-set(url(\"ui@2x.png\") 1x, url(\"ui.png\") 0.5x)"),
              std::string::npos);
}

TEST_F(ImageSet, AFixedSheetIsTheLargestVariantsSide) {
    request.variants = {{"@2x", 2}, {"", 1}};
    request.canvasSide = 128;
    const AtlasOutcome outcome = packWith({"css"});
    ASSERT_FALSE(outcome.failure) << outcome.failure->message;
    EXPECT_EQ(outcome.atlases[0].data.sheets[0].width, 128);
    EXPECT_EQ(outcome.atlases[1].data.sheets[0].width, 64);
}

// Without css, the variants are packed each on its own, as before.
TEST_F(ImageSet, OtherFormatsPackEachVariantOnItsOwn) {
    request = packedTight(request);
    const AtlasOutcome outcome = packWith({"json-hash"});
    ASSERT_FALSE(outcome.failure) << outcome.failure->message;
    EXPECT_TRUE(outcome.atlases[1].data.resolutions.empty());
    const AtlasData& large = outcome.atlases[0].data;
    const AtlasData& small = outcome.atlases[1].data;
    bool doubled = large.sheets[0].width == 2 * small.sheets[0].width;
    for (std::size_t i = 0; i < small.frames.size(); ++i) {
        doubled = doubled && large.frames[i].x == 2 * small.frames[i].x &&
                  large.frames[i].width == 2 * small.frames[i].width;
    }
    EXPECT_FALSE(doubled);
}

TEST_F(ImageSet, SpritesNotFittingAreCountedOnTheLargestVariantsSheets) {
    request = packedTight(request);
    request.settings.maxSide = 40;
    request.settings.multipack = false;
    const AtlasOutcome outcome = packWith({"css"});
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->message,
              "2 of 4 sprites do not fit on a sheet of at most 20 pixels: 'wide', 'tall' (the "
              "sheets of '', 2 times smaller than the largest variant's)");
    ASSERT_TRUE(outcome.failure->notFitting);
    EXPECT_EQ(outcome.failure->notFitting->holdingSide % 2, 0);
    EXPECT_GT(outcome.failure->notFitting->holdingSide, 40);
}

// Regions too large to hold are decoded again for their sheet, widened the same way.
TEST_F(ImageSet, ImagesNotHeldGiveTheSameFiles) {
    // Transparent pixels of a colour, where the widened region takes in more of the picture.
    Image tinted = test::patterned(21, 21, 3, 5);
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < tinted.width; ++x) tinted.setPixel(x, y, Rgba8{90, 80, 70, 0});
    }
    save("tinted", tinted);
    request = packedTight(request);
    std::map<std::string, std::vector<std::uint8_t>> written[2];
    for (int held = 0; held < 2; ++held) {
        request.memoryBytes = held ? defaultPictureBudget() : 1;
        const AtlasOutcome outcome = packWith({"css", "json-hash"});
        ASSERT_FALSE(outcome.failure) << outcome.failure->message;
        for (const std::string& path : outcome.written) {
            written[held][path] = test::readFileBytes(path);
        }
    }
    EXPECT_GE(written[1].size(), 8u);
    EXPECT_EQ(written[0], written[1]);
}

struct Refusal {
    const char* name;
    std::vector<AtlasVariant> variants;
    bool fixedSide;  // a 1000-pixel canvas, else auto size
    bool powerOfTwo;
    const char* message;
};

class ImageSetRefusal : public ImageSet, public testing::WithParamInterface<Refusal> {};

TEST_P(ImageSetRefusal, WritesNothing) {
    const Refusal& c = GetParam();
    if (std::string(c.name) == "SpriteNotAWholeMultiple")
        save("nine", test::patterned(9, 10, 0, 4));
    request.variants = c.variants;
    request.settings.autoSize = !c.fixedSide;
    request.canvasSide = 1000;
    request.settings.powerOfTwo = c.powerOfTwo;
    const AtlasOutcome outcome = packWith({"css"});
    ASSERT_TRUE(outcome.failure);
    EXPECT_EQ(outcome.failure->kind, AtlasFailureKind::Refused);
    EXPECT_EQ(outcome.failure->message, c.message);
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "ui.png"));
    EXPECT_FALSE(std::filesystem::exists(tmp.path() / "ui.css"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImageSetRefusal,
    testing::Values(
        Refusal{"RatioNotWhole",
                {{"@2x", 1}, {"@1.5x", 0.75}},
                false,
                false,
                "the css format's image-set needs every variant's scale a whole multiple of the "
                "smallest one's: '@2x' is 1.3333333333333333 times '@1.5x'"},
        Refusal{"TwoVariantsOfOneScale",
                {{"", 1}, {"@1x", 1}},
                false,
                false,
                "the css format's image-set needs variants of different scales: '@1x' and '' are "
                "both 1"},
        Refusal{"PowerOfTwoSheetsThreeTimesAsLarge",
                {{"", 1}, {"@3x", 3}},
                false,
                true,
                "the css format's image-set needs with --pot every variant's scale a power of two "
                "times the smallest one's: '@3x' is 3 times ''"},
        Refusal{"FixedSideNotDividing",
                {{"", 1}, {"@3x", 3}},
                true,
                false,
                "the css format's image-set needs a sheet side that 3 divides, for the sheets of "
                "'': 1000 is not"},
        Refusal{"SpriteNotAWholeMultiple",
                {{"@2x", 1}, {"", 0.5}},
                false,
                false,
                "the css format's image-set needs every sprite exactly 2 times as large in '@2x' "
                "as in '': 'nine' is 9x10 in '@2x' and 5x5 in ''"}),
    [](const testing::TestParamInfo<Refusal>& row) { return row.param.name; });

}  // namespace
}  // namespace vorlim
