#include "app/atlas_panel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app_fixture.h"
#include "cli/cli.h"
#include "document/layout_text.h"

namespace vorlim::testing {
namespace {

namespace fs = std::filesystem;

class AtlasPanelTest : public AppTest {
  protected:
    int idOf(const std::string& key, const std::string& formatName = "") {
        for (const AtlasField& field : atlasFields()) {
            if (field.key == key && (formatName.empty() || field.caption == formatName)) {
                return field.id;
            }
        }
        ADD_FAILURE() << "no field " << key;
        return kNoControl;
    }
    void choose(const std::string& key, const std::string& choice) {
        fake.at(idOf(key)).text = choice;
        send(FakePlatform::control(idOf(key), ControlEventType::SelectionChanged));
    }
    void type(const std::string& key, const std::string& text) {
        send(fake.userTypes(idOf(key), text));
        send(fake.userLeaves(idOf(key)));
    }
    void toggle(const std::string& key, const std::string& formatName = "") {
        send(fake.userToggles(idOf(key, formatName)));
    }
    std::string savedProject() {
        fake.saveAnswers.push_back(pathOf("p.vorlim"));
        send(FakePlatform::menu(kCommandSaveProjectAs));
        return test::readFileText(dir / "p.vorlim");
    }
};

TEST_F(AtlasPanelTest, HasACheckBoxForEachFormatOfTheTable) {
    std::vector<std::string> boxes;
    for (const AtlasField& field : atlasFields()) {
        if (field.kind == AtlasFieldKind::Format) boxes.push_back(field.caption);
    }
    std::vector<std::string> formats;
    for (const AtlasFormat& format : atlasFormats()) formats.emplace_back(format.name);
    EXPECT_EQ(boxes, formats);
    EXPECT_TRUE(fake.at(idOf("format", "starling")).checked) << "the default format";
    EXPECT_EQ(fake.at(idOf("algorithm")).text, "canvas");
    EXPECT_EQ(fake.at(idOf("padding")).text, "0");
}

TEST_F(AtlasPanelTest, EachChangeIsAnEditThatUndoAndRedoTakeBackAndBringAgain) {
    addFiles({writePng("a.png", 10, 10)});
    const std::size_t depth = undoDepth();
    choose("algorithm", "maxrects");
    type("padding", "2");
    toggle("trim");
    toggle("format", "json-hash");
    toggle("format", "starling");
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    EXPECT_EQ(undoDepth(), depth + 4 + 1);

    send(FakePlatform::menu(kCommandUndo));
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_TRUE(fake.at(idOf("format", "starling")).checked);
    EXPECT_FALSE(fake.at(idOf("format", "json-hash")).checked);
    EXPECT_TRUE(fake.at(idOf("trim")).checked);
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_FALSE(fake.at(idOf("trim")).checked);
    EXPECT_EQ(fake.at(idOf("padding")).text, "2");
    send(FakePlatform::menu(kCommandRedo));
    send(FakePlatform::menu(kCommandRedo));
    send(FakePlatform::menu(kCommandRedo));
    EXPECT_TRUE(fake.at(idOf("trim")).checked);
    EXPECT_FALSE(fake.at(idOf("format", "starling")).checked);

    const std::string project = savedProject();
    EXPECT_NE(project.find("\"algorithm\": \"maxrects\""), std::string::npos) << project;
    EXPECT_NE(project.find("\"padding\": 2"), std::string::npos) << project;
    EXPECT_NE(project.find("\"format\": [\n      \"json-hash\"\n    ]"), std::string::npos)
        << project;
}

TEST_F(AtlasPanelTest, TextureBoxesChooseThePagesAndTheLastUncheckedTakesTheirSettings) {
    std::vector<std::string> boxes;
    for (const AtlasField& field : atlasFields()) {
        if (field.kind == AtlasFieldKind::Texture) boxes.push_back(field.caption);
    }
    std::vector<std::string> formats;
    for (const TextureFormatInfo& format : textureFormats()) formats.emplace_back(format.name);
    EXPECT_EQ(boxes, formats);
    for (const std::string& name : formats) EXPECT_FALSE(fake.at(idOf("textures", name)).checked);

    addFiles({writePng("a.png", 10, 10)});
    choose("algorithm", "maxrects");
    // A page setting before any format says what it needs.
    choose("texture-container", "dds");
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text,
              "The value is refused: 'Container' needs a GPU texture format");
    fake.messages.clear();

    toggle("textures", "bc7");
    toggle("textures", "bc1");
    choose("texture-container", "dds");
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    // In the order of the boxes.
    const std::string project = savedProject();
    EXPECT_NE(project.find("\"textures\": [\n      \"bc1\",\n      \"bc7\"\n    ]"),
              std::string::npos)
        << project;
    EXPECT_NE(project.find("\"texture-container\": \"dds\""), std::string::npos) << project;
    // The first choice is not always the default: ktx is a choice of its own.
    choose("texture-container", "ktx");
    choose("texture-quality", "fast");
    const std::string chosen = savedProject();
    EXPECT_NE(chosen.find("\"texture-container\": \"ktx\""), std::string::npos) << chosen;
    EXPECT_NE(chosen.find("\"texture-quality\": \"fast\""), std::string::npos) << chosen;

    // Mipmaps sits beside the last format's box, on its row.
    const PixelRect etc2 = fake.at(idOf("textures", "etc2")).geometry;
    const PixelRect mipmaps = fake.at(idOf("mipmaps")).geometry;
    EXPECT_EQ(mipmaps.top, etc2.top);
    EXPECT_EQ(mipmaps.left, etc2.right());
    EXPECT_EQ(fake.at(idOf("mipmaps")).text, "Mipmaps");
    toggle("mipmaps");
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    EXPECT_NE(savedProject().find("\"mipmaps\": true"), std::string::npos) << savedProject();

    toggle("textures", "bc7");
    toggle("textures", "bc1");
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    EXPECT_EQ(fake.at(idOf("texture-container")).text, "ktx2");
    EXPECT_FALSE(fake.at(idOf("mipmaps")).checked);
    EXPECT_EQ(savedProject().find("texture"), std::string::npos);
    EXPECT_EQ(savedProject().find("mipmaps"), std::string::npos);
}

struct Refusal {
    const char* label;
    std::string key;
    std::string value;  // typed or chosen; empty: the check box is toggled
    std::string messagePart;
};

class AtlasFieldRefusal : public AtlasPanelTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(AtlasFieldRefusal, SaysWhyAndKeepsTheSettings) {
    addFiles({writePng("a.png", 10, 10)});
    choose("algorithm", "rows");
    const std::size_t depth = undoDepth();
    const std::string before = savedProject();
    const Refusal& r = GetParam();
    const bool typed = fake.at(idOf(r.key)).controlSpec.kind == ControlKind::TextField;
    if (r.value.empty()) {
        toggle(r.key);
    } else if (typed) {
        type(r.key, r.value);
    } else {
        choose(r.key, r.value);
    }
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    EXPECT_NE(fake.messages[0].text.find(r.messagePart), std::string::npos)
        << fake.messages[0].text;
    EXPECT_EQ(undoDepth(), depth);
    EXPECT_FALSE(fake.at(idOf("rotate")).checked);
    EXPECT_EQ(fake.at(idOf("padding")).text, "0");
    fake.messages.clear();
    EXPECT_EQ(savedProject(), before);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, AtlasFieldRefusal,
    ::testing::Values(
        Refusal{"NegativePadding", "padding", "-1", "whole number from 0 to 8192, not '-1'"},
        Refusal{"PaddingNotANumber", "padding", "two", "'Padding' takes a number, not 'two'"},
        Refusal{"RotateWithRows", "rotate", "", "'Rotate' needs 'Algorithm: maxrects'"},
        Refusal{"ScaleTooLarge", "scale", "5", "above 0 and at most 4"},
        Refusal{"MaxSizeWithoutAutomaticSize", "max-size", "2048", "'Max size' needs 'Size: auto'"},
        Refusal{"PivotNotTwoNumbers", "pivot", "top", "pivot must be two numbers X,Y"},
        Refusal{"VariantWithoutAScale", "variants", "@2x", "takes SUFFIX=SCALE"},
        Refusal{"TwoVariantsOfOneSuffix", "variants", "@1x=1, @1x=0.5", "two variants"}),
    [](const ::testing::TestParamInfo<Refusal>& param) { return param.param.label; });

TEST_F(AtlasPanelTest, ScaleVariantsTypedInTheTabAreBuilt) {
    addFiles({writePng("a.png", 30, 20), writePng("b.png", 12, 40)});
    choose("algorithm", "rows");
    type("variants", "@2x=1, @1x = 0.5");
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    EXPECT_EQ(fake.at(idOf("variants")).text, "@2x=1.0, @1x=0.5");
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;
    EXPECT_EQ(fake.messages[0].pictures.size(), 2u);
    EXPECT_TRUE(fs::exists(dir / "level@2x.png"));
    EXPECT_TRUE(fs::exists(dir / "level@1x.xml"));
}

TEST_F(AtlasPanelTest, TrimIsRefusedWhileTheSpritesStayOnTheCanvas) {
    toggle("trim");
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_NE(fake.messages[0].text.find("'Trim' needs the algorithm rows or maxrects"),
              std::string::npos)
        << fake.messages[0].text;
    EXPECT_FALSE(fake.at(idOf("trim")).checked);
}

TEST_F(AtlasPanelTest, SettingsMadeInTheTabBuildWhatTheCommandLineBuildsOfTheSavedProject) {
    addFiles({writePng("a.png", 30, 20, {200, 0, 0, 255}), writePng("b.png", 12, 40),
              writePng("c.png", 30, 20, {200, 0, 0, 255})});
    choose("algorithm", "maxrects");
    type("padding", "2");
    type("extrude", "1");
    toggle("alias");
    choose("size", "auto");
    toggle("format", "libgdx");
    type("output", "out/atlas");
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    savedProject();
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;

    std::ostringstream out, err;
    ASSERT_EQ(
        cli::runCli({"build", pathOf("p.vorlim"), "-o", pathOf("cli/atlas")}, out, err, false),
        cli::kExitSuccess)
        << err.str();
    for (const char* file : {"atlas.png", "atlas.xml", "atlas.atlas"}) {
        EXPECT_EQ(test::readFileBytes(dir / "out" / file), test::readFileBytes(dir / "cli" / file))
            << file;
    }
}

}  // namespace
}  // namespace vorlim::testing

namespace vorlim::testing {
namespace {

class AtlasLayoutTest : public AtlasPanelTest {
  protected:
    void layout() {
        fake.messages.clear();
        send(FakePlatform::click(layoutButton));
    }
};

TEST_F(AtlasLayoutTest, MaxRectsKeepsThePaddingAndTheBorder) {
    addFiles({writePng("a.png", 100, 60), writePng("b.png", 40, 90), writePng("c.png", 70, 70),
              writePng("d.png", 30, 30)});
    const std::string added = serializeLayout(doc().elements);
    choose("algorithm", "maxrects");
    type("padding", "4");
    type("border", "3");
    layout();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "Layout automatically arranged.");
    const ElementList& e = doc().elements;
    for (std::size_t i = 0; i < e.size(); ++i) {
        EXPECT_GE(e[i].x, 3);
        EXPECT_GE(e[i].y, 3);
        for (std::size_t j = i + 1; j < e.size(); ++j) {
            const bool apart =
                e[i].x + e[i].width + 4 <= e[j].x || e[j].x + e[j].width + 4 <= e[i].x ||
                e[i].y + e[i].height + 4 <= e[j].y || e[j].y + e[j].height + 4 <= e[i].y;
            EXPECT_TRUE(apart) << i << " and " << j;
        }
    }
    send(FakePlatform::menu(kCommandUndo));
    EXPECT_EQ(serializeLayout(doc().elements), added) << "back in the rows of the Add";
}

TEST_F(AtlasLayoutTest, AutomaticSizeGivesTheCanvasTheSizeOfTheSheetFound) {
    addFiles({writePng("a.png", 300, 300), writePng("b.png", 300, 300)});
    choose("algorithm", "maxrects");
    choose("size", "auto");
    layout();
    EXPECT_EQ(doc().canvasWidth, 1024) << "600 x 300 needs the 1024 canvas";
    fake.at(idOf("size")).text = "canvas";
    send(FakePlatform::menu(kCommandCanvas4096));
    choose("size", "auto");
    layout();
    EXPECT_EQ(doc().canvasWidth, 1024);
}

TEST_F(AtlasLayoutTest, SpritesThatDoNotFitMoveNothingAndSayHowMany) {
    send(FakePlatform::menu(kCommandCanvas512));
    addFiles({writePng("a.png", 400, 400), writePng("b.png", 400, 400)});
    const float before = doc().elements[1].y;
    choose("algorithm", "maxrects");
    layout();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Error");
    EXPECT_EQ(fake.messages[0].text, "1 of 2 sprites do not fit on the canvas; nothing was moved.");
    EXPECT_EQ(doc().elements[1].y, before);
}

}  // namespace
}  // namespace vorlim::testing

namespace vorlim::testing {
namespace {

TEST_F(AtlasPanelTest, ExportWritesTheChosenFormatsWithThePngOptions) {
    addFiles({writePng("a.png", 30, 20, {200, 0, 0, 255}), writePng("b.png", 12, 40)});
    toggle("format", "json-hash");
    type("png-level", "1");
    toggle("png-optimize");
    fake.saveAnswers.push_back(pathOf("sheet"));
    send(FakePlatform::menu(kCommandExport));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;

    fake.saveAnswers.push_back(pathOf("sprites.layout"));
    send(FakePlatform::menu(kCommandSaveLayout));
    fs::create_directories(dir / "cli");
    std::ostringstream out, err;
    ASSERT_EQ(
        cli::runCli({"export", pathOf("sprites.layout"), "--format", "starling", "--format",
                     "json-hash", "--png-level", "1", "--png-optimize", "-o", pathOf("cli/sheet")},
                    out, err, false),
        cli::kExitSuccess)
        << err.str();
    for (const char* file : {"sheet.png", "sheet.xml", "sheet.json"}) {
        EXPECT_EQ(test::readFileBytes(dir / file), test::readFileBytes(dir / "cli" / file)) << file;
    }
    EXPECT_EQ(test::readFileBytes(dir / "sheet.png").at(25), 3) << "a palette: few colours";
}

// A template typed in the tab is saved with the project and written beside the XML by Build
// Atlas; one that does not parse is refused with its line.
TEST_F(AtlasPanelTest, TemplatesTypedInTheTabAreWrittenByTheBuild) {
    addFiles({writePng("a.png", 30, 20), writePng("b.png", 12, 40)});
    test::writeFileText(dir / "names.txt.mst", "{{#rects}}{{name}} {{/rects}}");
    test::writeFileText(dir / "Size.mst", "{{config.imageWidth}}");
    choose("algorithm", "rows");
    type("templates", pathOf("names.txt.mst") + ", " + pathOf("Size.mst") + " = size");
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    EXPECT_EQ(fake.at(idOf("templates")).text,
              pathOf("names.txt.mst") + ", " + pathOf("Size.mst") + "=.size");
    fake.saveAnswers.push_back(pathOf("level"));
    send(FakePlatform::menu(kCommandBuildAtlas));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;
    EXPECT_EQ(test::readFileText(dir / "level.txt"), "a b ");
    EXPECT_TRUE(fs::exists(dir / "level.size"));
    EXPECT_TRUE(fs::exists(dir / "level.xml"));
    EXPECT_NE(savedProject().find("\"templates\""), std::string::npos);

    type("templates", "Size.mst");
    ASSERT_EQ(fake.messages.size(), 2u);
    EXPECT_NE(fake.messages[1].text.find("needs an \"extension\""), std::string::npos)
        << fake.messages[1].text;
    EXPECT_EQ(fake.at(idOf("templates")).text,
              pathOf("names.txt.mst") + ", " + pathOf("Size.mst") + "=.size");
}

// The Godot project's folder goes in before the format that needs it, and is kept from the
// project file's folder.
TEST_F(AtlasPanelTest, GodotTakesItsProjectFolderFromTheProjectFile) {
    addFiles({writePng("a.png", 30, 20, {200, 0, 0, 255})});
    toggle("format", "godot");
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_NE(fake.messages[0].text.find("needs 'Godot root'"), std::string::npos)
        << fake.messages[0].text;
    EXPECT_FALSE(fake.at(idOf("format", "godot")).checked);

    type("godot-root", ".");
    toggle("format", "godot");
    EXPECT_TRUE(fake.at(idOf("format", "godot")).checked);
    fs::create_directories(dir / "game/art");
    fake.saveAnswers.push_back(pathOf("game/p.vorlim"));
    send(FakePlatform::menu(kCommandSaveProjectAs));
    fake.messages.clear();
    fake.saveAnswers.push_back(pathOf("game/art/sheet"));
    send(FakePlatform::menu(kCommandExport));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].title, "Success") << fake.messages[0].text;
    const std::string a = test::readFileText(dir / "game/art/sheet/a.tres");
    EXPECT_NE(a.find("path=\"res://art/sheet.png\""), std::string::npos) << a;
}

}  // namespace
}  // namespace vorlim::testing
