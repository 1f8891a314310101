#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/animation_panel.h"
#include "app/atlas_panel.h"
#include "app_fixture.h"
#include "image/png/png_writer.h"
#include "project/project_file.h"
#include "support/engine_readers.h"

// The editor's pivots, 9-slice borders and animations: each edit one undo step, kept in the
// project file.
namespace vorlim::testing {
namespace {

namespace fs = std::filesystem;

class SpriteExtrasTest : public AppTest {
  protected:
    // One 40 x 20 sprite, selected.
    void SetUp() override {
        AppTest::SetUp();
        addFiles({writePng("hero.png", 40, 20)});
        ASSERT_EQ(doc().elements.size(), 1u);
        fake.messages.clear();
    }

    SpriteElement& hero() { return doc().elements[0]; }

    void type(int field, const std::string& text) {
        fake.at(field).text = text;
        send(FakePlatform::control(field, ControlEventType::LostFocus));
    }
    void click(int button) { send(FakePlatform::click(button)); }
    void undo() { send(FakePlatform::menu(kCommandUndo)); }
    void redo() { send(FakePlatform::menu(kCommandRedo)); }

    std::vector<std::string> rowsOf(int list) {
        std::vector<std::string> texts;
        for (const FakePlatform::Row& row : fake.at(list).rows) texts.push_back(row.text);
        return texts;
    }

    // A 9-patch image: a blue picture of `width` x `height` inside its one-pixel marker border,
    // the stretchable middle marked from `left` to `width - right` across the top, and from
    // `top` to `height - bottom` down the left; with `padding`, the content area likewise along
    // the bottom and the right.
    std::string writeNinePatch(const std::string& name, int width, int height, int left, int right,
                               int top, int bottom, Rgba8 marker = {0, 0, 0, 255},
                               std::optional<AtlasInsets> padding = {}) {
        Image image = *Image::create(width + 2, height + 2);
        for (int y = 1; y <= height; ++y) {
            for (int x = 1; x <= width; ++x) image.setPixel(x, y, {0, 0, 255, 255});
        }
        for (int x = 1 + left; x <= width - right; ++x) image.setPixel(x, 0, marker);
        for (int y = 1 + top; y <= height - bottom; ++y) image.setPixel(0, y, marker);
        if (padding) {
            const auto p = [](long long n) { return static_cast<int>(n); };
            for (int x = 1 + p(padding->left); x <= width - p(padding->right); ++x) {
                image.setPixel(x, height + 1, marker);
            }
            for (int y = 1 + p(padding->top); y <= height - p(padding->bottom); ++y) {
                image.setPixel(width + 1, y, marker);
            }
        }
        const std::string path = pathOf(name);
        EXPECT_TRUE(writePngFile(image, path));
        return path;
    }
};

TEST_F(SpriteExtrasTest, APivotTypedIsOneUndoStepAndEmptiedIsNoneAgain) {
    EXPECT_EQ(fake.at(pivotXField).text, "");
    const std::size_t depth = undoDepth();
    // The other field of a pivot typed anew is the centre.
    type(pivotXField, "0.25");
    EXPECT_EQ(hero().pivot, (AtlasPivot{0.25, 0.5}));
    EXPECT_EQ(fake.at(pivotYField).text, "0.5");
    EXPECT_EQ(undoDepth(), depth + 1);
    type(pivotYField, "1");
    EXPECT_EQ(hero().pivot, (AtlasPivot{0.25, 1}));
    // Leaving a field without a change records nothing.
    type(pivotYField, "1");
    EXPECT_EQ(undoDepth(), depth + 2);
    // Emptying one field of a pivot that is set clears it.
    type(pivotXField, "");
    EXPECT_FALSE(hero().pivot);
    EXPECT_EQ(fake.at(pivotYField).text, "");

    undo();
    EXPECT_EQ(doc().elements[0].pivot, (AtlasPivot{0.25, 1}));
    undo();
    EXPECT_EQ(doc().elements[0].pivot, (AtlasPivot{0.25, 0.5}));
    undo();
    EXPECT_FALSE(doc().elements[0].pivot);
    redo();
    EXPECT_EQ(doc().elements[0].pivot, (AtlasPivot{0.25, 0.5}));
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(SpriteExtrasTest, BordersTypedAreCheckedAgainstThePicture) {
    const std::size_t depth = undoDepth();
    type(borderLeftField, "4");
    EXPECT_EQ(hero().borders, (AtlasInsets{4, 0, 0, 0}));
    for (const auto& [field, text] : std::vector<std::pair<int, std::string>>{
             {borderTopField, "3"}, {borderRightField, "6"}, {borderBottomField, "2"}}) {
        type(field, text);
    }
    EXPECT_EQ(hero().borders, (AtlasInsets{4, 3, 6, 2}));
    EXPECT_EQ(undoDepth(), depth + 4);

    // 4 + 37 is wider than the 40 pixels of the picture.
    type(borderRightField, "37");
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    EXPECT_EQ(fake.messages[0].text,
              "The value is refused: the left and right borders together are wider than the "
              "picture (40 pixels)");
    EXPECT_EQ(hero().borders, (AtlasInsets{4, 3, 6, 2}));
    EXPECT_EQ(fake.at(borderRightField).text, "6");
    EXPECT_EQ(undoDepth(), depth + 4);

    undo();
    EXPECT_EQ(doc().elements[0].borders, (AtlasInsets{4, 3, 6, 0}));
}

// File > Export Spritesheet... writes each sprite's pivot, and its borders (kept in the pixels of
// its picture) at the size the sheet shows it, as a build does.
TEST_F(SpriteExtrasTest, ExportWritesThePivotAndTheBordersAtTheSpritesSize) {
    type(pivotXField, "0.25");
    type(pivotYField, "1");
    for (const auto& [field, text] :
         std::vector<std::pair<int, std::string>>{{borderLeftField, "4"},
                                                  {borderTopField, "3"},
                                                  {borderRightField, "6"},
                                                  {borderBottomField, "2"}}) {
        type(field, text);
    }
    send(fake.userTypes(widthField, "80"));
    send(fake.userTypes(heightField, "40"));
    for (const AtlasField& field : atlasFields()) {
        if (field.key == "format" && field.caption == "json-hash") send(fake.userToggles(field.id));
    }
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));
    ASSERT_EQ(fake.messages.size(), 1u);
    ASSERT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;

    const auto json = nlohmann::json::parse(test::readFileText(pathOf("sheet.json")));
    const auto& frame = json["frames"]["hero"];
    EXPECT_EQ(frame["frame"]["w"], 80);
    EXPECT_EQ(frame["borders"],
              nlohmann::json::parse(R"({"left":8,"top":6,"right":12,"bottom":4})"));
    EXPECT_EQ(frame["pivot"]["x"], 0.25);
    EXPECT_EQ(frame["pivot"]["y"], 1);
}

TEST_F(SpriteExtrasTest, APivotThatIsNoNumberIsRefused) {
    const std::size_t depth = undoDepth();
    type(pivotXField, "left");
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text,
              "The value is refused: the pivot's x takes a number, not 'left'");
    EXPECT_FALSE(hero().pivot);
    EXPECT_EQ(fake.at(pivotXField).text, "");
    EXPECT_EQ(undoDepth(), depth);
}

// The canvas drag of the pivot mark refills the fields at each step and is one undo step.
TEST_F(SpriteExtrasTest, DraggingThePivotMarkShowsItsNumbers) {
    type(pivotXField, "0.5");
    const SpriteElement& e = hero();
    const int x = static_cast<int>(e.x) + 20;
    const int y = static_cast<int>(e.y) + 10;
    const std::size_t depth = undoDepth();
    Event down = FakePlatform::control(canvasView, ControlEventType::LeftButtonDown);
    down.x = x;
    down.y = y;
    send(down);
    Event move = FakePlatform::control(canvasView, ControlEventType::MouseMove);
    move.x = x + 10;
    move.y = y + 10;
    send(move);
    EXPECT_EQ(fake.at(pivotXField).text, "0.75");
    EXPECT_EQ(fake.at(pivotYField).text, "1");
    Event up = FakePlatform::control(canvasView, ControlEventType::LeftButtonUp);
    up.x = move.x;
    up.y = move.y;
    send(up);
    EXPECT_EQ(undoDepth(), depth + 1);
    undo();
    EXPECT_EQ(doc().elements[0].pivot, (AtlasPivot{0.5, 0.5}));
}

TEST_F(SpriteExtrasTest, AnimationsAreListedInNaturalOrderAndEachEditIsOneStep) {
    addFiles(
        {writePng("run_10.png", 8, 8), writePng("run_2.png", 8, 8), writePng("run_1.png", 8, 8)});
    fake.messages.clear();
    const std::size_t start = undoDepth();
    click(findAnimationsButton);
    ASSERT_EQ(app.editor().doc.elements.size(), 4u);
    click(newAnimationButton);
    EXPECT_EQ(rowsOf(animationList), (std::vector<std::string>{" animation", " run"}));
    EXPECT_EQ(undoDepth(), start + 2);

    // The new one is shown: renamed, its rate and looping set.
    type(animationNameField, "run_10");
    type(framesPerSecondField, "12");
    fake.at(loopBox).checked = false;
    click(loopBox);
    click(newAnimationButton);
    type(animationNameField, "run_2");
    EXPECT_EQ(rowsOf(animationList), (std::vector<std::string>{" run", " run_2", " run_10"}));
    EXPECT_EQ(undoDepth(), start + 7);

    // The sprite list keeps the document's order.
    EXPECT_EQ(rowsOf(spriteList),
              (std::vector<std::string>{" hero", " run_10", " run_2", " run_1"}));

    // "run" from the names: its frames in natural order, played at the default rate, looping.
    fake.at(animationList).highlighted = 0;
    send(FakePlatform::control(animationList, ControlEventType::SelectionChanged));
    EXPECT_EQ(rowsOf(frameList),
              (std::vector<std::string>{" 1. run_1", " 2. run_2", " 3. run_10"}));
    const FakePlatform::Playing& playing = fake.playing.at(animationPreview);
    ASSERT_EQ(playing.frames.size(), 3u);
    EXPECT_EQ(playing.frames[0], doc().imageCache.at(pathOf("run_1.png")).thumbnail);
    EXPECT_EQ(playing.framesPerSecond, 24);
    EXPECT_TRUE(playing.loops);

    // Frame 3 up one place, then removed.
    fake.at(frameList).highlighted = 2;
    click(frameUpButton);
    EXPECT_EQ(rowsOf(frameList),
              (std::vector<std::string>{" 1. run_1", " 2. run_10", " 3. run_2"}));
    EXPECT_EQ(fake.at(frameList).highlighted, 1);
    click(removeFrameButton);
    EXPECT_EQ(rowsOf(frameList), (std::vector<std::string>{" 1. run_1", " 2. run_2"}));
    EXPECT_EQ(undoDepth(), start + 9);

    undo();
    EXPECT_EQ(app.editor().doc.elements.size(), 4u);
    fake.at(animationList).highlighted = 0;
    send(FakePlatform::control(animationList, ControlEventType::SelectionChanged));
    EXPECT_EQ(rowsOf(frameList),
              (std::vector<std::string>{" 1. run_1", " 2. run_10", " 3. run_2"}));
    for (int i = 0; i < 8; ++i) undo();
    EXPECT_TRUE(rowsOf(animationList).empty());
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(SpriteExtrasTest, AnAnimationNameOrRateThatCannotBeIsRefused) {
    click(newAnimationButton);
    click(newAnimationButton);
    const std::size_t depth = undoDepth();
    for (const auto& [field, text, message] :
         std::vector<std::tuple<int, std::string, std::string>>{
             {animationNameField, "animation", "there is an animation named 'animation' already"},
             {animationNameField, "", "an animation needs a name"},
             {framesPerSecondField, "0", "frames per second take a number above 0, not '0'"},
             {framesPerSecondField, "fast",
              "frames per second take a number above 0, not 'fast'"}}) {
        fake.messages.clear();
        type(field, text);
        ASSERT_EQ(fake.messages.size(), 1u) << text;
        EXPECT_EQ(fake.messages[0].text, "The value is refused: " + message);
    }
    EXPECT_EQ(fake.at(animationNameField).text, "animation_2");
    EXPECT_EQ(fake.at(framesPerSecondField).text, "24");
    EXPECT_EQ(undoDepth(), depth);
}

TEST_F(SpriteExtrasTest, FramesComeFromTheSpritesSelected) {
    click(newAnimationButton);
    click(addFramesButton);
    EXPECT_EQ(rowsOf(frameList), (std::vector<std::string>{" 1. hero"}));
    EXPECT_EQ(fake.playing.at(animationPreview).frames,
              (std::vector<std::shared_ptr<const Image>>{
                  doc().imageCache.at(pathOf("hero.png")).thumbnail}));
}

// A project file may name a frame that no sprite has.
TEST_F(SpriteExtrasTest, AFrameOfNoSpriteIsListedAsSuch) {
    const std::string path = pathOf("level.vorlim");
    test::writeFileText(path, R"({"version": 1, "sprites": [{"path": "hero.png", "name": "hero"}],
        "animations": [{"name": "idle", "frames": ["hero", "gone"]}]})");
    fake.saveChoices.push_back(SaveChoice::Discard);
    fake.openAnswers.push_back(path);
    send(FakePlatform::menu(kCommandOpen));
    ASSERT_TRUE(fake.messages.empty()) << fake.messages[0].text;
    fake.at(animationList).highlighted = 0;
    send(FakePlatform::control(animationList, ControlEventType::SelectionChanged));
    EXPECT_EQ(rowsOf(frameList), (std::vector<std::string>{" 1. hero", " 2. gone (no sprite)"}));
    ASSERT_EQ(fake.playing.at(animationPreview).frames.size(), 2u);
    EXPECT_EQ(fake.playing.at(animationPreview).frames[1], nullptr);
}

TEST_F(SpriteExtrasTest, TheEditsGoThroughTheProjectFile) {
    type(pivotXField, "0.5");
    type(pivotYField, "1");
    type(borderLeftField, "3");
    type(borderRightField, "3");
    click(newAnimationButton);
    click(addFramesButton);
    type(framesPerSecondField, "12");
    const std::string path = pathOf("level.vorlim");
    fake.saveAnswers.push_back(path);
    send(FakePlatform::menu(kCommandSaveProjectAs));
    ASSERT_TRUE(fake.messages.empty());
    const auto saved = std::get<Project>(readProjectFile(path));
    ASSERT_EQ(saved.sprites.size(), 1u);
    EXPECT_EQ(saved.sprites[0].pivot, (AtlasPivot{0.5, 1}));
    EXPECT_EQ(saved.sprites[0].borders, (AtlasInsets{3, 0, 3, 0}));
    EXPECT_EQ(saved.animations, (std::vector<NamedAnimation>{{"animation", {"hero"}, 12, true}}));

    fake.yesNoAnswers.push_back(true);
    send(FakePlatform::menu(kCommandNew));
    EXPECT_TRUE(rowsOf(animationList).empty());
    fake.openAnswers.push_back(path);
    send(FakePlatform::menu(kCommandOpen));
    ASSERT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(hero().pivot, (AtlasPivot{0.5, 1}));
    EXPECT_EQ(hero().borders, (AtlasInsets{3, 0, 3, 0}));
    EXPECT_EQ(rowsOf(animationList), (std::vector<std::string>{" animation"}));
    // Nothing was changed since the open.
    EXPECT_EQ(fake.status[StatusField::Document], "level.vorlim");
}

TEST_F(SpriteExtrasTest, SavingALayoutSaysWhatItCannotKeep) {
    type(pivotXField, "0.5");
    fake.saveAnswers.push_back(pathOf("level.layout"));
    send(FakePlatform::menu(kCommandSaveLayout));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text,
              "The layout keeps only the sprites' paths, names, positions and sizes; the atlas "
              "settings, pivots, borders and animations are not in it. Save as an Atlas Project "
              "(*.vorlim) to keep them.");
}

TEST_F(SpriteExtrasTest, ANinePatchImageIsAddedWithoutItsMarkers) {
    addFiles({writeNinePatch("button.9.png", 30, 20, 5, 6, 4, 3)});
    ASSERT_EQ(doc().elements.size(), 2u);
    const SpriteElement& button = doc().elements[1];
    EXPECT_EQ(button.name, "button");
    EXPECT_EQ(button.width, 30);
    EXPECT_EQ(button.height, 20);
    EXPECT_EQ(button.borders, (AtlasInsets{5, 4, 6, 3}));
    const CachedImage& cached = doc().imageCache.at(pathOf("button.9.png"));
    EXPECT_EQ(cached.width, 30);
    EXPECT_EQ(cached.height, 20);
    // Every pixel of the preview is the picture's blue: no marker is left on it.
    const Image& preview = *cached.thumbnail;
    for (int y = 0; y < preview.height; ++y) {
        for (int x = 0; x < preview.width; ++x) {
            ASSERT_EQ(preview.pixel(x, y), (Rgba8{0, 0, 255, 255})) << x << ", " << y;
        }
    }
    EXPECT_EQ(fake.at(borderLeftField).text, "5");
    EXPECT_TRUE(fake.messages.empty());
}

TEST_F(SpriteExtrasTest, ANinePatchWhoseMarkersDoNotReadIsNotAddedAndSaysWhy) {
    const std::string red = writeNinePatch("red.9.png", 10, 10, 2, 2, 2, 2, {255, 0, 0, 255});
    const std::string good = writePng("coin.png", 8, 8);
    addFiles({red, good});
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    EXPECT_NE(fake.messages[0].text.find("red.9.png"), std::string::npos) << fake.messages[0].text;
    EXPECT_NE(fake.messages[0].text.find("neither black nor transparent"), std::string::npos)
        << fake.messages[0].text;
    ASSERT_EQ(doc().elements.size(), 2u);
    EXPECT_EQ(doc().elements[1].name, "coin");
}

// The markers are read where the files are decoded, beside the progress dialog: a cancel there
// leaves everything as it was, a refusal included.
TEST_F(SpriteExtrasTest, NinePatchMarkersAreReadWithinTheAddsLongWork) {
    const std::string red = writeNinePatch("red.9.png", 10, 10, 2, 2, 2, 2, {255, 0, 0, 255});
    const std::string tiny = writePng("tiny.9.png", 2, 2, {0, 0, 0, 255});
    const std::string coin = writePng("coin.png", 8, 8);
    const std::size_t depth = undoDepth();
    fake.progressLabels.clear();
    fake.cancelAfterSteps = 0;
    addFiles({red, coin});
    EXPECT_EQ(fake.progressLabels, (std::vector<std::string>{"Adding images..."}));
    EXPECT_TRUE(fake.messages.empty()) << fake.messages[0].text;
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(undoDepth(), depth);

    fake.cancelAfterSteps.reset();
    addFiles({red, tiny});
    EXPECT_EQ(fake.progressLabels.size(), 2u);
    EXPECT_EQ(fake.progressSteps.back(), 2u);
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    const std::string& text = fake.messages[0].text;
    EXPECT_NE(text.find("red.9.png"), std::string::npos) << text;
    EXPECT_NE(text.find("tiny.9.png': it is 2x2 pixels, too small"), std::string::npos) << text;
    EXPECT_EQ(doc().elements.size(), 1u);
    EXPECT_EQ(undoDepth(), depth);
}

// Added again, a 9-patch image already on the canvas is read the same.
TEST_F(SpriteExtrasTest, ANinePatchAddedTwiceIsReadBothTimes) {
    const std::string button = writeNinePatch("button.9.png", 30, 20, 5, 6, 4, 3);
    addFiles({button});
    addFiles({button});
    ASSERT_EQ(doc().elements.size(), 3u);
    for (std::size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(doc().elements[i].name, "button");
        EXPECT_EQ(doc().elements[i].borders, (AtlasInsets{5, 4, 6, 3}));
    }
    EXPECT_TRUE(fake.messages.empty());
}

// The padding of the bottom and right markers stays with the sprite, through Undo and the
// project file, into a build of the canvas as it stands.
TEST_F(SpriteExtrasTest, ANinePatchsPaddingIsKeptAndBuiltOnTheCanvas) {
    const AtlasInsets padding{2, 1, 3, 2};
    addFiles({writeNinePatch("button.9.png", 30, 20, 5, 6, 4, 3, {0, 0, 0, 255}, padding)});
    ASSERT_EQ(doc().elements.size(), 2u);
    EXPECT_EQ(doc().elements[1].padding, padding);
    undo();
    redo();
    ASSERT_EQ(doc().elements.size(), 2u);
    EXPECT_EQ(doc().elements[1].padding, padding);
    // Emptied borders leave the padding for when borders are set again.
    send(fake.userSelectsRows({1}));
    type(borderLeftField, "");
    EXPECT_FALSE(doc().elements[1].borders);
    undo();
    EXPECT_EQ(doc().elements[1].borders, (AtlasInsets{5, 4, 6, 3}));
    EXPECT_EQ(doc().elements[1].padding, padding);

    for (const AtlasField& field : atlasFields()) {
        if (field.key == "format" && field.caption == "libgdx") send(fake.userToggles(field.id));
    }
    const std::string project = pathOf("ui.vorlim");
    fake.saveAnswers.push_back(project);
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u);
    ASSERT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;
    const auto saved = std::get<Project>(readProjectFile(project));
    ASSERT_EQ(saved.sprites.size(), 2u);
    EXPECT_EQ(saved.sprites[1].padding, padding);
    EXPECT_FALSE(saved.sprites[0].padding);

    fake.yesNoAnswers.push_back(true);
    send(FakePlatform::menu(kCommandNew));
    fake.openAnswers.push_back(project);
    send(FakePlatform::menu(kCommandOpen));
    ASSERT_EQ(doc().elements.size(), 2u);
    EXPECT_EQ(doc().elements[1].padding, padding);

    const std::filesystem::path readers = VORLIM_READERS_DIR;
    if (const std::string missing = test::engineReadersMissing(readers); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    using Json = nlohmann::json;
    const Json spine =
        Json::parse(test::readAtlasWith(readers, "spine", {pathOf("ui.atlas")}), nullptr, false);
    ASSERT_FALSE(spine.is_discarded());
    bool seen = false;
    for (const Json& frame : spine["frames"]) {
        if (frame["name"] != "button") continue;
        seen = true;
        EXPECT_EQ(frame["borders"], Json::parse(R"({"left":5,"top":4,"right":6,"bottom":3})"));
        EXPECT_EQ(frame["padding"], Json::parse(R"({"left":2,"top":1,"right":3,"bottom":2})"));
    }
    EXPECT_TRUE(seen) << spine;
}

// A walk cycle and a 9-slice button edited in the window, built packed and trimmed, and read by
// the engines' own parsers. (The two formats turn sprites opposite ways, so one build cannot
// rotate for both.)
TEST_F(SpriteExtrasTest, AWalkCycleAndAButtonMadeInTheEditorAsTheEnginesReadThem) {
    const std::filesystem::path readers = VORLIM_READERS_DIR;
    if (const std::string missing = test::engineReadersMissing(readers); !missing.empty()) {
        GTEST_SKIP() << missing;
    }
    std::vector<std::string> paths;
    for (int n = 1; n <= 8; ++n) {
        // A transparent column on the left that a trim cuts off.
        Image frame = *Image::create(9 + n % 3, 14);
        for (int y = 0; y < frame.height; ++y) {
            for (int x = 1; x < frame.width; ++x) {
                frame.setPixel(x, y, {static_cast<std::uint8_t>(20 * n), 90, 160, 255});
            }
        }
        paths.push_back(pathOf("walk_0" + std::to_string(n) + ".png"));
        ASSERT_TRUE(writePngFile(frame, paths.back()));
    }
    paths.push_back(writeNinePatch("button.9.png", 24, 12, 5, 6, 4, 3));
    addFiles(paths);
    ASSERT_EQ(doc().elements.size(), 10u);
    ASSERT_TRUE(fake.messages.empty());

    // The pivot of walk_03 at its feet; the button's left border widened.
    const auto select = [&](const std::string& name) {
        for (std::size_t row = 0; row < fake.at(spriteList).rows.size(); ++row) {
            if (fake.at(spriteList).rows[row].text == " " + name) {
                fake.at(spriteList).highlighted = static_cast<int>(row);
            }
        }
        send(FakePlatform::control(spriteList, ControlEventType::SelectionChanged));
    };
    select("walk_03");
    type(pivotXField, "0.5");
    type(pivotYField, "1");
    select("button");
    type(borderLeftField, "7");
    click(findAnimationsButton);
    type(framesPerSecondField, "12");
    const auto atlasField = [](const std::string& key, const std::string& caption = "") {
        for (const AtlasField& field : atlasFields()) {
            if (field.key == key && (caption.empty() || field.caption == caption)) return field.id;
        }
        return static_cast<int>(kNoControl);
    };
    fake.at(atlasField("algorithm")).text = "maxrects";
    send(FakePlatform::control(atlasField("algorithm"), ControlEventType::SelectionChanged));
    for (const auto& [key, caption] : std::vector<std::pair<std::string, std::string>>{
             {"format", "starling"}, {"format", "json-hash"}, {"format", "libgdx"}, {"trim", ""}}) {
        send(fake.userToggles(atlasField(key, caption)));
    }
    fake.saveAnswers.push_back(pathOf("cycle.vorlim"));
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u) << fake.messages.front().text;
    ASSERT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;

    using Json = nlohmann::json;
    std::vector<std::string> walk;
    for (int n = 1; n <= 8; ++n) walk.push_back("walk_0" + std::to_string(n));
    const Json pixi =
        Json::parse(test::readAtlasWith(readers, "pixi", {pathOf("cycle.json")}), nullptr, false);
    ASSERT_FALSE(pixi.is_discarded());
    EXPECT_EQ(pixi["animations"], Json({{"walk", walk}}));
    const Json spine =
        Json::parse(test::readAtlasWith(readers, "spine", {pathOf("cycle.atlas")}), nullptr, false);
    ASSERT_FALSE(spine.is_discarded());
    std::vector<Json> indices;
    int seen = 0;
    for (const Json& frame : spine["frames"]) {
        if (frame["name"] == "walk") indices.push_back(frame["index"]);
        if (frame["name"] == "button") {
            ++seen;
            EXPECT_EQ(frame["borders"], Json::parse(R"({"left":7,"top":4,"right":6,"bottom":3})"));
        }
    }
    std::sort(indices.begin(), indices.end());
    EXPECT_EQ(indices, (std::vector<Json>{0, 1, 2, 3, 4, 5, 6, 7}));
    for (const Json& frame : pixi["frames"]) {
        if (frame["name"] == "walk_03") {
            ++seen;
            EXPECT_EQ(frame["pivot"], Json::parse(R"({"x":0.5,"y":1})")) << frame;
        }
        if (frame["name"] == "button") {
            ++seen;
            EXPECT_EQ(frame["borders"], Json::parse(R"({"left":7,"top":4,"right":6,"bottom":3})"))
                << frame;
            EXPECT_FALSE(frame["trimmed"]);
        }
    }
    EXPECT_EQ(seen, 3);
}

}  // namespace
}  // namespace vorlim::testing
