#include "export/animation_names.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace vorlim {
namespace {

TEST(NaturalOrder, NumbersCompareByValueTheRestByBytes) {
    struct Case {
        std::string_view less, more;
    };
    for (const Case& c : {
             Case{"run_2", "run_10"}, Case{"run_9", "run_10"}, Case{"a2b", "a10a"},
             Case{"idle", "idle1"}, Case{"Walk", "walk"},  // bytes: upper case first
             Case{"frame_007", "frame_7"},                 // the same number: by bytes
             Case{"x_1", "x_99999999999999999999999999"},  // longer than any integer
             Case{"x_0001", "x_2"}, Case{"hero/walk_2", "hero/walk_10"}, Case{"anim2", "anim10_1"},
             Case{"a2", "a10"},
             Case{"ui/ok.png", "walk2.png"},  // paths below a folder, as a scan sorts them
         }) {
        EXPECT_TRUE(naturalLess(c.less, c.more)) << c.less << " < " << c.more;
        EXPECT_FALSE(naturalLess(c.more, c.less)) << c.more << " > " << c.less;
    }
    EXPECT_FALSE(naturalLess("same_1", "same_1"));
}

struct NamesCase {
    std::string name;
    std::vector<std::string> names;
    // Each animation as its name and its frames' names in order.
    std::vector<std::pair<std::string, std::vector<std::string>>> animations;
};

class AnimationNames : public testing::TestWithParam<NamesCase> {};

TEST_P(AnimationNames, MakeAnimationsInNaturalOrder) {
    const NamesCase& c = GetParam();
    std::vector<std::pair<std::string, std::vector<std::string>>> found;
    for (const AtlasAnimation& animation : animationsFromNames(c.names)) {
        std::vector<std::string> frames;
        for (const std::size_t frame : animation.frames) frames.push_back(c.names.at(frame));
        found.push_back({animation.name, frames});
        EXPECT_EQ(animation.framesPerSecond, kDefaultFramesPerSecond);
        EXPECT_TRUE(animation.loops);
    }
    EXPECT_EQ(found, c.animations);
}

INSTANTIATE_TEST_SUITE_P(
    Table, AnimationNames,
    testing::Values(
        NamesCase{"UnderscoreNumbers",
                  {"run_10", "run_2", "run_1"},
                  {{"run", {"run_1", "run_2", "run_10"}}}},
        NamesCase{"HyphenNumbers", {"walk-02", "walk-01"}, {{"walk", {"walk-01", "walk-02"}}}},
        NamesCase{"NumbersRightAfterTheName",
                  {"idle3", "idle1", "idle2"},
                  {{"idle", {"idle1", "idle2", "idle3"}}}},
        NamesCase{"FilesInOneFolder",
                  {"hero/walk/02", "hero/walk/01", "hero/jump_1", "hero/jump_2"},
                  {{"hero/jump", {"hero/jump_1", "hero/jump_2"}},
                   {"hero/walk", {"hero/walk/01", "hero/walk/02"}}}},
        NamesCase{"SeparatorsMixed",
                  {"jump3", "jump_1", "jump-2"},
                  {{"jump", {"jump_1", "jump-2", "jump3"}}}},
        NamesCase{"AnimationsSortedNaturally",
                  {"fx10_1", "fx10_2", "fx2_2", "fx2_1"},
                  {{"fx2", {"fx2_1", "fx2_2"}}, {"fx10", {"fx10_1", "fx10_2"}}}},
        NamesCase{"TheSameNumberTwice",
                  {"blink_1", "blink_01", "blink_2"},
                  {{"blink", {"blink_01", "blink_1", "blink_2"}}}},
        NamesCase{"NamesThatAreNotFrames",
                  {"hero", "01", "_01", "/02", "logo2", "walk_", "run_1", "coin"},
                  {}},
        NamesCase{"OnlyTheLastNumberCounts",
                  {"tile_1_2", "tile_1_1", "tile_2_1"},
                  {{"tile_1", {"tile_1_1", "tile_1_2"}}}}),
    [](const testing::TestParamInfo<NamesCase>& param) { return param.param.name; });

TEST(AnimationNames, FrameNameSaysTheBaseAndTheNumber) {
    const std::optional<FrameName> frame = frameNameOf("hero/walk_007");
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->base, "hero/walk");
    EXPECT_EQ(frame->number, "007");
    EXPECT_FALSE(frameNameOf("007"));
    EXPECT_FALSE(frameNameOf(""));
}

}  // namespace
}  // namespace vorlim
