#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "app/animation_panel.h"
#include "app_fixture.h"

// Frames name their sprites: renaming a sprite carries into its frames and removing it takes
// them out, within that edit's undo step, and the Animations tab shows it at once.
namespace vorlim::testing {
namespace {

using Rows = std::vector<std::string>;

class AnimationFramesTest : public AppTest {
  protected:
    // Sprites run_1, run_10 and coin; the animation "run" from their names, and "animation" of
    // run_10 and coin, shown.
    void SetUp() override {
        AppTest::SetUp();
        addFiles({writePng("run_1.png", 8, 8), writePng("run_10.png", 8, 8),
                  writePng("coin.png", 8, 8)});
        send(FakePlatform::click(findAnimationsButton));
        send(FakePlatform::click(newAnimationButton));
        selectRow(1);
        send(FakePlatform::click(addFramesButton));
        selectRow(2);
        send(FakePlatform::click(addFramesButton));
        ASSERT_EQ(shownFrames(), (Rows{" 1. run_10", " 2. coin"}));
        ASSERT_TRUE(fake.messages.empty());
    }

    void selectRow(int row) { send(fake.userSelectsRows({row})); }

    // The name field typed as a user does: one change per keystroke, then left.
    void typeName(const std::vector<std::string>& keystrokes) {
        for (const std::string& text : keystrokes) {
            fake.at(nameField).text = text;
            send(FakePlatform::control(nameField, ControlEventType::Changed));
        }
        send(FakePlatform::control(nameField, ControlEventType::LostFocus));
    }

    Rows rowsOf(int list) {
        Rows texts;
        for (const FakePlatform::Row& row : fake.at(list).rows) texts.push_back(row.text);
        return texts;
    }
    Rows shownFrames() { return rowsOf(frameList); }

    // The frames of the animation named `name`, chosen in the list.
    Rows framesOf(const std::string& name) {
        const Rows animations = rowsOf(animationList);
        const auto row = std::find(animations.begin(), animations.end(), " " + name);
        EXPECT_NE(row, animations.end()) << name;
        fake.at(animationList).highlighted = static_cast<int>(row - animations.begin());
        send(FakePlatform::control(animationList, ControlEventType::SelectionChanged));
        return shownFrames();
    }

    void undo() { send(FakePlatform::menu(kCommandUndo)); }
    void redo() { send(FakePlatform::menu(kCommandRedo)); }
};

// run_10 typed to run_12 passes through run_1, the name of another sprite: its frame stays.
TEST_F(AnimationFramesTest, ARenameCarriesIntoTheSpritesFramesAsOneUndoStep) {
    selectRow(1);
    const std::size_t depth = undoDepth();
    typeName({"run_1", "run_12"});
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_12", " 2. coin"}));
    EXPECT_EQ(framesOf("run"), (Rows{" 1. run_1", " 2. run_12"}));

    undo();
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_1", " 2. run_10"}));
    EXPECT_EQ(framesOf("animation"), (Rows{" 1. run_10", " 2. coin"}));
    redo();
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_12", " 2. coin"}));
    EXPECT_EQ(framesOf("run"), (Rows{" 1. run_1", " 2. run_12"}));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(AnimationFramesTest, RemovingSpritesTakesTheirFramesOutAsOneUndoStep) {
    selectRow(1);
    const std::size_t depth = undoDepth();
    send(FakePlatform::click(deleteButton));
    EXPECT_EQ(undoDepth(), depth + 1);
    EXPECT_EQ(shownFrames(), (Rows{" 1. coin"}));
    EXPECT_EQ(framesOf("run"), (Rows{" 1. run_1"}));
    undo();
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_1", " 2. run_10"}));
    redo();
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_1"}));
    undo();

    // Several at once; an animation left without frames stays listed.
    send(fake.userSelectsRows({0, 1}));
    send(FakePlatform::click(deleteButton));
    EXPECT_EQ(rowTexts(), (Rows{" coin"}));
    EXPECT_TRUE(shownFrames().empty());
    EXPECT_EQ(rowsOf(animationList), (Rows{" animation", " run"}));
    EXPECT_EQ(framesOf("animation"), (Rows{" 1. coin"}));
    undo();
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_10", " 2. coin"}));
    EXPECT_EQ(framesOf("run"), (Rows{" 1. run_1", " 2. run_10"}));
}

// A frame names the first sprite of its name, as the builds read it.
TEST_F(AnimationFramesTest, FramesFollowTheFirstSpriteOfTheirName) {
    std::filesystem::create_directories(dir / "a");
    std::filesystem::create_directories(dir / "b");
    addFiles({writePng("a/hero.png", 8, 8), writePng("b/hero.png", 8, 8)});
    selectRow(3);
    send(FakePlatform::click(addFramesButton));
    ASSERT_EQ(shownFrames(), (Rows{" 1. run_10", " 2. coin", " 3. hero"}));

    // The second hero is not the one the frame names.
    selectRow(4);
    typeName({"other"});
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_10", " 2. coin", " 3. hero"}));
    undo();

    // With the first one gone the frame names the second, which a rename then carries.
    selectRow(3);
    send(FakePlatform::click(deleteButton));
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_10", " 2. coin", " 3. hero"}));
    selectRow(3);
    typeName({"knight"});
    EXPECT_EQ(shownFrames(), (Rows{" 1. run_10", " 2. coin", " 3. knight"}));
}

}  // namespace
}  // namespace vorlim::testing
