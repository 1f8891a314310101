#include "app/slice_fields.h"

#include <gtest/gtest.h>

#include <string>
#include <variant>

#include "app/animation_edits.h"

namespace vorlim {
namespace {

struct PivotCase {
    std::string name;
    std::optional<AtlasPivot> current;
    std::string x, y;
    std::variant<std::optional<AtlasPivot>, std::string> expected;
};

class PivotFromFields : public ::testing::TestWithParam<PivotCase> {};

TEST_P(PivotFromFields, ReadsTheTwoFields) {
    const PivotCase& c = GetParam();
    EXPECT_EQ(pivotFromFields(c.current, c.x, c.y), c.expected);
}

using PivotResult = std::variant<std::optional<AtlasPivot>, std::string>;
const std::optional<AtlasPivot> kNone;
const std::optional<AtlasPivot> kFeet = AtlasPivot{0.5, 1};

INSTANTIATE_TEST_SUITE_P(
    Cases, PivotFromFields,
    ::testing::Values(
        PivotCase{"BothEmptyIsNone", kFeet, "", "", PivotResult{kNone}},
        PivotCase{"BlanksAreEmpty", kNone, "  ", " ", PivotResult{kNone}},
        PivotCase{"BothNumbers", kNone, "0.25", " 1 ", PivotResult{AtlasPivot{0.25, 1}}},
        PivotCase{"OutsideThePicture", kFeet, "-0.5", "1.5", PivotResult{AtlasPivot{-0.5, 1.5}}},
        PivotCase{"TypedAnewTheOtherIsTheCentre", kNone, "", "0", PivotResult{AtlasPivot{0.5, 0}}},
        PivotCase{"OneEmptiedOfASetPivotClearsIt", kFeet, "0.5", "", PivotResult{kNone}},
        PivotCase{"NotANumber", kNone, "half", "0",
                  PivotResult{"the pivot's x takes a number, not 'half'"}},
        PivotCase{"ACommaIsNoDecimalPoint", kNone, "0", "0,5",
                  PivotResult{"the pivot's y takes a number, not '0,5'"}},
        PivotCase{"InfinityIsRefused", kNone, "inf", "0",
                  PivotResult{"the pivot's x takes a number, not 'inf'"}}),
    [](const auto& row) { return row.param.name; });

struct BordersCase {
    std::string name;
    std::optional<AtlasInsets> current;
    std::array<std::string, 4> fields;
    std::variant<std::optional<AtlasInsets>, std::string> expected;
};

class BordersFromFields : public ::testing::TestWithParam<BordersCase> {};

TEST_P(BordersFromFields, ReadsTheFourFieldsForA40By20Picture) {
    const BordersCase& c = GetParam();
    EXPECT_EQ(bordersFromFields(c.current, c.fields, {40, 20}), c.expected);
}

using BordersResult = std::variant<std::optional<AtlasInsets>, std::string>;
const std::optional<AtlasInsets> kNoBorders;
const std::optional<AtlasInsets> kSet = AtlasInsets{1, 2, 3, 4};

INSTANTIATE_TEST_SUITE_P(
    Cases, BordersFromFields,
    ::testing::Values(
        BordersCase{"AllEmptyIsNone", kSet, {"", "", "", ""}, BordersResult{kNoBorders}},
        BordersCase{"AllFour", kNoBorders, {"1", "2", "3", "4"}, BordersResult{kSet}},
        BordersCase{"TypedAnewTheOthersAre0",
                    kNoBorders,
                    {"", "5", "", ""},
                    BordersResult{AtlasInsets{0, 5, 0, 0}}},
        BordersCase{"OneEmptiedOfSetBordersClearsThem",
                    kSet,
                    {"1", "", "3", "4"},
                    BordersResult{kNoBorders}},
        BordersCase{"AsWideAsThePicture",
                    kNoBorders,
                    {"20", "0", "20", "0"},
                    BordersResult{AtlasInsets{20, 0, 20, 0}}},
        BordersCase{"WiderThanThePicture",
                    kNoBorders,
                    {"21", "0", "20", "0"},
                    BordersResult{"the left and right borders together are wider than the "
                                  "picture (40 pixels)"}},
        BordersCase{"TallerThanThePicture",
                    kNoBorders,
                    {"0", "15", "0", "6"},
                    BordersResult{"the top and bottom borders together are taller than the "
                                  "picture (20 pixels)"}},
        BordersCase{"HugeDoesNotOverflow",
                    kNoBorders,
                    {"0", "0", "9223372036854775807", "0"},
                    BordersResult{"the left and right borders together are wider than the "
                                  "picture (40 pixels)"}},
        BordersCase{"Negative",
                    kNoBorders,
                    {"-1", "0", "0", "0"},
                    BordersResult{"the left border takes a whole number of 0 or more, not '-1'"}},
        BordersCase{
            "Fraction",
            kNoBorders,
            {"0", "0", "0", "1.5"},
            BordersResult{"the bottom border takes a whole number of 0 or more, not '1.5'"}}),
    [](const auto& row) { return row.param.name; });

TEST(PivotText, IsTheShortestTextThatReadsBack) {
    EXPECT_EQ(pivotText(0.5), "0.5");
    EXPECT_EQ(pivotText(1), "1");
    EXPECT_EQ(pivotText(-0.25), "-0.25");
    EXPECT_EQ(pivotText(0.333), "0.333");
}

TEST(AnimationEdits, TheListIsInNaturalOrder) {
    const Animations animations = {{"run_10", {}}, {"idle", {}}, {"run_2", {}}, {"Run_1", {}}};
    EXPECT_EQ(listedOrder(animations), (std::vector<std::size_t>{3, 1, 2, 0}));
}

TEST(AnimationEdits, NewAnimationsTakeTheFirstFreeName) {
    Animations animations = {{"animation_2", {}}};
    EXPECT_EQ(addAnimation(animations), 1u);
    EXPECT_EQ(addAnimation(animations), 2u);
    EXPECT_EQ(animations[1].name, "animation");
    EXPECT_EQ(animations[2].name, "animation_3");
    EXPECT_TRUE(animations[2].frames.empty());
    EXPECT_EQ(animations[2].framesPerSecond, kDefaultFramesPerSecond);
}

TEST(AnimationEdits, RenamingKeepsNamesDistinctAndNonEmpty) {
    const Animations animations = {{"idle", {}}, {"run", {}}};
    EXPECT_EQ(renameRefusal(animations, 0, "idle"), std::nullopt);
    EXPECT_EQ(renameRefusal(animations, 0, "walk"), std::nullopt);
    EXPECT_EQ(renameRefusal(animations, 0, "run"),
              std::optional<std::string>("there is an animation named 'run' already"));
    EXPECT_EQ(renameRefusal(animations, 1, ""),
              std::optional<std::string>("an animation needs a name"));
}

TEST(AnimationEdits, FramesPerSecondAreAboveZero) {
    EXPECT_EQ(framesPerSecondOf("12"), 12);
    EXPECT_EQ(framesPerSecondOf(" 7.5 "), 7.5);
    for (const char* refused : {"0", "-3", "", "fast", "12fps", "inf", "nan"}) {
        EXPECT_EQ(framesPerSecondOf(refused), std::nullopt) << refused;
    }
}

TEST(AnimationEdits, FramesMoveWithinTheirList) {
    NamedAnimation walk{"walk", {"a", "b", "c"}};
    EXPECT_FALSE(moveFrame(walk, 0, -1));
    EXPECT_FALSE(moveFrame(walk, 2, 1));
    EXPECT_FALSE(moveFrame(walk, 3, -1));
    EXPECT_TRUE(moveFrame(walk, 2, -1));
    EXPECT_EQ(walk.frames, (std::vector<std::string>{"a", "c", "b"}));
    EXPECT_TRUE(moveFrame(walk, 0, 1));
    EXPECT_EQ(walk.frames, (std::vector<std::string>{"c", "a", "b"}));
    addFrames(walk, {"d", "a"});
    EXPECT_EQ(walk.frames, (std::vector<std::string>{"c", "a", "b", "d", "a"}));
}

// As --animations auto finds them; an animation of the same name stays as the user made it.
TEST(AnimationEdits, AnimationsFromNamesAddOnlyWhatIsNotThere) {
    Animations animations = {{"idle", {"hero"}, 8, false}};
    const std::vector<std::string> names = {"walk-10", "walk-2", "idle1",
                                            "idle2",   "hero",   "walk-1"};
    EXPECT_EQ(addAnimationsFromNames(animations, names), 1u);
    ASSERT_EQ(animations.size(), 2u);
    EXPECT_EQ(animations[0], (NamedAnimation{"idle", {"hero"}, 8, false}));
    EXPECT_EQ(animations[1].name, "walk");
    EXPECT_EQ(animations[1].frames, (std::vector<std::string>{"walk-1", "walk-2", "walk-10"}));
    EXPECT_EQ(addAnimationsFromNames(animations, names), 0u);
}

}  // namespace
}  // namespace vorlim
