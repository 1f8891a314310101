#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <sstream>

#include "app_fixture.h"
#include "cli/cli.h"
#include "document/layout_text.h"
#include "project/project_file.h"

namespace vorlim::testing {
namespace {

namespace fs = std::filesystem;

class ProjectCommandsTest : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        fs::create_directories(dir / "art");
        writePng("art/hero.png", 20, 16, {200, 40, 10, 255});
        writePng("art/coin.png", 8, 8, {250, 220, 0, 255});
        writePng("art/coin2.png", 8, 8, {250, 220, 0, 255});
        writePng("art/wide.png", 40, 6, {0, 90, 200, 255});
    }

    // A project in "proj" with the four images placed side by side at their natural sizes.
    std::string writeProject(const std::string& atlas) {
        fs::create_directories(dir / "proj");
        const std::string text = R"({"version": 1, "canvas": {"width": 512, "height": 512},
            "sprites": [
              {"path": "../art/hero.png", "name": "hero", "x": 0, "y": 0, "width": 20, "height": 16},
              {"path": "../art/coin.png", "name": "coin", "x": 20, "y": 0, "width": 8, "height": 8},
              {"path": "../art/coin2.png", "name": "coin2", "x": 28, "y": 0, "width": 8, "height": 8},
              {"path": "../art/wide.png", "name": "wide", "x": 0, "y": 16, "width": 40, "height": 6,
               "lockAspect": true}],
            "atlas": {"output": "out/level1")" +
                                 (atlas.empty() ? "" : ", " + atlas) + "}}";
        const std::string path = pathOf("proj/level1.vorlim");
        test::writeFileText(path, text);
        return path;
    }

    // Unsaved changes are discarded when Open asks about them.
    void open(const std::string& path) {
        fake.saveChoices = {SaveChoice::Discard};
        fake.openAnswers.push_back(path);
        send(FakePlatform::menu(kCommandOpen));
        fake.saveChoices.clear();
    }

    // Every file below `folder` but the build record, with its bytes.
    static std::map<std::string, std::vector<std::uint8_t>> outputs(const fs::path& folder) {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            if (entry.path().extension() == ".vorlim-build") continue;
            files[fs::relative(entry.path(), folder).string()] = test::readFileBytes(entry.path());
        }
        return files;
    }
};

TEST_F(ProjectCommandsTest, OpenedAndSavedAgainTheProjectKeepsEveryField) {
    const std::string path = writeProject(
        R"("algorithm": "maxrects", "padding": 2, "extrude": 1, "trim": true,
           "format": ["json-hash", "libgdx"])");
    open(path);
    EXPECT_TRUE(fake.messages.empty());
    ASSERT_EQ(doc().elements.size(), 4u);
    EXPECT_EQ(doc().canvasWidth, 512);
    EXPECT_EQ(doc().elements[1].x, 20);
    EXPECT_EQ(doc().elements[3].lockAspect, 1);
    EXPECT_EQ(fs::path(doc().elements[0].sourcePath), dir / "art/hero.png");
    EXPECT_EQ(undoDepth(), 1u);

    fake.saveAnswers.push_back(pathOf("moved/level1.vorlim"));
    fs::create_directories(dir / "moved");
    send(FakePlatform::menu(kCommandSaveProjectAs));
    EXPECT_TRUE(fake.messages.empty());
    const std::string saved = test::readFileText(dir / "moved/level1.vorlim");
    EXPECT_NE(saved.find("\"../art/hero.png\""), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"extrude\": 1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("\"libgdx\""), std::string::npos) << saved;
}

// A project saved from the editor keeps the pivots, borders and animations it was opened with,
// for the sprites it still has.
TEST_F(ProjectCommandsTest, PivotsBordersAndAnimationsOfTheFileAreSavedBack) {
    fs::create_directories(dir / "proj");
    const std::string path = pathOf("proj/level1.vorlim");
    test::writeFileText(path, R"({"version": 1,
        "sprites": [
          {"path": "../art/hero.png", "name": "hero", "width": 20, "height": 16,
           "pivot": {"x": 0.5, "y": 1}},
          {"path": "../art/wide.png", "name": "wide", "x": 20, "width": 40, "height": 6,
           "borders": {"left": 3, "top": 1, "right": 3, "bottom": 1}},
          {"path": "../art/coin.png", "name": "coin", "x": 60, "width": 8, "height": 8,
           "pivot": {"x": 0, "y": 0}}],
        "animations": [{"name": "idle", "frames": ["hero", "wide"], "fps": 8, "loop": false}]})");
    open(path);
    ASSERT_TRUE(fake.messages.empty());
    ASSERT_EQ(doc().elements.size(), 3u);
    // A sprite moved, another removed: the pivot of the one that went goes with it.
    doc().elements[1].x = 100;
    doc().elements.pop_back();

    // Save Project writes to the project's own file without asking.
    const std::size_t dialogs = fake.dialogs.size();
    send(FakePlatform::menu(kCommandSaveProject));
    ASSERT_TRUE(fake.messages.empty());
    EXPECT_EQ(fake.dialogs.size(), dialogs);
    const auto saved = *readProjectFile(path);
    ASSERT_EQ(saved.sprites.size(), 2u);
    EXPECT_EQ(saved.sprites[0].pivot, (AtlasPivot{0.5, 1}));
    EXPECT_EQ(saved.sprites[1].x, 100);
    EXPECT_EQ(saved.sprites[1].borders, (AtlasInsets{3, 1, 3, 1}));
    EXPECT_EQ(saved.animations,
              (std::vector<NamedAnimation>{{"idle", {"hero", "wide"}, 8, false}}));
}

TEST_F(ProjectCommandsTest, ADamagedOrNewerProjectSaysWhyAndChangesNothing) {
    addFiles({pathOf("art/hero.png")});
    const std::string layout = serializeLayout(doc().elements);
    const std::size_t depth = undoDepth();
    for (const std::string& text :
         {std::string(R"({"version": 1, "sprites": [)"), std::string(R"({"version": 7})")}) {
        test::writeFileText(dir / "bad.vorlim", text);
        fake.messages.clear();
        open(pathOf("bad.vorlim"));
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].title, "Error");
        EXPECT_NE(fake.messages[0].text.find("bad.vorlim"), std::string::npos);
        EXPECT_NE(fake.messages[0].text.find(text.size() > 20 ? "damaged" : "version 7"),
                  std::string::npos)
            << fake.messages[0].text;
        EXPECT_EQ(serializeLayout(doc().elements), layout);
        EXPECT_EQ(undoDepth(), depth);
    }
}

TEST_F(ProjectCommandsTest, ALayoutSavedFromAProjectIsTheSameLayoutAndSaysWhatItCannotKeep) {
    open(writeProject(R"("algorithm": "rows", "padding": 4)"));
    fake.saveAnswers.push_back(pathOf("level1"));
    send(FakePlatform::menu(kCommandSaveLayout));
    EXPECT_EQ(test::readFileText(dir / "level1.layout"), serializeLayout(doc().elements));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Info");
    EXPECT_NE(fake.messages[0].text.find("atlas settings are not in it"), std::string::npos);
}

struct Settings {
    const char* label;
    std::string atlas;
};

class BuildAtlasTest : public ProjectCommandsTest,
                       public ::testing::WithParamInterface<Settings> {};

TEST_P(BuildAtlasTest, WritesTheBytesThatTheCommandLineBuildWrites) {
    const std::string project = writeProject(GetParam().atlas);
    open(project);
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;
    EXPECT_NE(fake.messages[0].text.find("filled"), std::string::npos) << fake.messages[0].text;
    const auto built = outputs(dir / "proj/out");
    ASSERT_FALSE(built.empty());

    std::ostringstream out, err;
    ASSERT_EQ(cli::runCli({"build", project, "-o", pathOf("cli/level1")}, out, err, false),
              cli::kExitSuccess)
        << err.str();
    EXPECT_EQ(built, outputs(dir / "cli"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BuildAtlasTest,
    ::testing::Values(Settings{"Defaults", ""},
                      Settings{"MaxRectsWithPaddingAndBorder",
                               R"("algorithm": "maxrects", "padding": 2, "border": 3)"},
                      Settings{"TrimRotateAliasAndSeveralSheets",
                               R"("algorithm": "maxrects", "trim": true, "rotate": true,
                                  "alias": true, "size": "auto", "max-size": 40,
                                  "multipack": true, "format": ["json-hash", "starling"])"},
                      Settings{"ScaleVariants",
                               R"("algorithm": "rows", "format": ["libgdx"], "variants": [
                                  {"suffix": "@2x", "scale": 1}, {"suffix": "@1x", "scale": 0.5}])"}),
    [](const ::testing::TestParamInfo<Settings>& param) { return param.param.label; });

TEST_F(ProjectCommandsTest, BuildAtlasOfANewDocumentSavesTheProjectFirst) {
    addFiles({pathOf("art/hero.png"), pathOf("art/wide.png")});
    fake.saveAnswers.push_back(pathOf("fresh"));
    send(FakePlatform::menu(kCommandBuildAtlas));
    EXPECT_TRUE(fs::exists(dir / "fresh.vorlim"));
    EXPECT_TRUE(fs::exists(dir / "fresh.png"));
    EXPECT_TRUE(fs::exists(dir / "fresh.xml"));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success");
    EXPECT_NE(fake.messages[0].text.find("1024 x 1024, 2 frames"), std::string::npos)
        << fake.messages[0].text;
    // The sheet read back from its file, whole, with the place of each frame.
    ASSERT_EQ(fake.messages[0].pictures.size(), 1u);
    const SheetPicture& shown = fake.messages[0].pictures[0];
    EXPECT_EQ(shown.caption, "fresh.png");
    EXPECT_EQ(shown.figure.rfind("1024 x 1024, 2 frames, ", 0), 0u) << shown.figure;
    const Image& sheet = *shown.picture;
    EXPECT_EQ(sheet.width, 1024);
    ASSERT_EQ(shown.frames.size(), 2u);
    const PixelRect first = shown.frames[0];
    EXPECT_EQ(sheet.pixel(first.left + first.width / 2, first.top + first.height / 2).a, 255)
        << "inside the first sprite";
    EXPECT_EQ(sheet.pixel(600, 600).a, 0) << "where no sprite lies";
}

TEST_F(ProjectCommandsTest, ABuildThatFailsSaysWhy) {
    open(writeProject(R"("algorithm": "maxrects", "size": "auto", "max-size": 16)"));
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    EXPECT_NE(fake.messages[0].text.find("do not fit on a sheet of at most 16 pixels"),
              std::string::npos)
        << fake.messages[0].text;
    EXPECT_FALSE(fs::exists(dir / "proj/out/level1.png"));
}

// Two sprites of one name collide in every format: the list marks them, Build warns and builds.
TEST_F(ProjectCommandsTest, ANameUsedTwiceIsMarkedAndWarnedAboutAtBuild) {
    addFiles({pathOf("art/hero.png"), pathOf("art/coin.png"), pathOf("art/hero.png")});
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" hero  (name used twice)", " coin",
                                                    " hero  (name used twice)"}));
    fake.saveAnswers.push_back(pathOf("twice"));
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success");
    EXPECT_NE(fake.messages[0].text.find("Sprite names used more than once (their frames "
                                         "collide; rename all but one): 'hero'."),
              std::string::npos)
        << fake.messages[0].text;

    doc().elements[2].name = "hero";
    doc().elements[1].name = "hero";
    send(fake.userTypes(nameField, "hero"));
    EXPECT_EQ(rowTexts()[0], " hero  (name used 3 times)");
    send(fake.userTypes(nameField, "hero2"));
    EXPECT_EQ(rowTexts(), (std::vector<std::string>{" hero  (name used twice)",
                                                    " hero  (name used twice)", " hero2"}));
}

}  // namespace
}  // namespace vorlim::testing
