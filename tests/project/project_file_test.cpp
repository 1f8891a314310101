#include "project/project_file.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

// Every key of a project file, none at its default.
constexpr std::string_view kEveryField = R"({"version": 1,
  "canvas": {"width": 2048, "height": 2048},
  "sprites": [{"path": "art/hero.png", "name": "h\u00e9ro|1", "x": 10.5, "y": -3, "width": 64,
               "height": 32.25, "lockAspect": true, "pivot": {"x": 0.5, "y": 1},
               "borders": {"left": 4, "top": 3, "right": 5, "bottom": 2},
               "padding": {"left": 1, "top": 0, "right": 2, "bottom": 1}},
              {"path": "art/ui/coin.png", "name": "coin", "x": 0, "y": 0, "width": 8,
               "height": 8, "lockAspect": false}],
  "atlas": {"output": "build/level1", "algorithm": "maxrects", "padding": 2, "border": 1,
            "extrude": 1, "trim": true, "alias": true, "rotate": true, "size": "auto",
            "max-size": 2048, "pot": true, "square": true, "scale": 0.5, "premultiply": true,
            "multipack": true, "format": ["json-hash"], "names": "path",
            "root": "art", "pivot": "0.5,1", "animations": "auto", "png-level": 3,
            "png-filter": "adaptive", "png-optimize": true,
            "strict": true,
            "variants": [{"suffix": "@2x", "scale": 1}, {"suffix": "@1x", "scale": 0.5}]},
  "animations": [{"name": "spin", "frames": ["coin", "h\u00e9ro|1", "coin"], "fps": 12.5,
                  "loop": false}]})";

Project parsed(std::string_view text, const std::string& folder = "proj") {
    auto project = parseProjectText(text, folder);
    EXPECT_TRUE(project) << project.failure().message;
    return project ? *project : Project{};
}

TEST(ProjectFile, EveryFieldIsReadAndWrittenBackTheSame) {
    const Project project = parsed(kEveryField);
    EXPECT_EQ(project.canvasSide, 2048);
    ASSERT_EQ(project.sprites.size(), 2u);
    EXPECT_EQ(
        project.sprites[0],
        (ProjectSprite{"proj/art/hero.png", "h\u00e9ro|1", 10.5f, -3, 64, 32.25f, true,
                       AtlasPivot{0.5, 1}, AtlasInsets{4, 3, 5, 2}, AtlasInsets{1, 0, 2, 1}}));
    EXPECT_EQ(project.sprites[1].pivot, std::nullopt);
    EXPECT_EQ(project.sprites[1].padding, std::nullopt);
    EXPECT_EQ(
        project.animations,
        (std::vector<NamedAnimation>{{"spin", {"coin", "h\u00e9ro|1", "coin"}, 12.5, false}}));
    const AtlasSettings& atlas = project.atlas;
    EXPECT_EQ(atlas.output, "build/level1");
    EXPECT_EQ(atlas.algorithm, AtlasAlgorithm::MaxRects);
    PackSettings pack;
    pack.algorithm = PackAlgorithm::MaxRects;
    pack.padding = 2;
    pack.border = 1;
    pack.extrude = 1;
    pack.trim = pack.alias = pack.rotate = pack.autoSize = pack.powerOfTwo = pack.square = true;
    pack.maxSide = 2048;
    pack.scale = 0.5;
    pack.premultiply = pack.multipack = true;
    EXPECT_EQ(atlas.pack, pack);
    ASSERT_EQ(atlas.formats.formats.size(), 1u);
    EXPECT_EQ(atlas.formats.formats[0]->name, "json-hash");
    EXPECT_EQ(atlas.formats.names, SpriteNames::Path);
    EXPECT_EQ(atlas.formats.root, "art");
    EXPECT_EQ(atlas.formats.pivot, (AtlasPivot{0.5, 1}));
    EXPECT_TRUE(atlas.formats.animationsFromNames);
    EXPECT_EQ(atlas.png, (PngOptions{3, PngFilter::Adaptive, true}));
    EXPECT_TRUE(atlas.strict);
    EXPECT_EQ(atlas.variants, (std::vector<AtlasVariant>{{"@2x", 1}, {"@1x", 0.5}}));

    const auto text = projectFileText(project, "proj");
    ASSERT_TRUE(text);
    EXPECT_EQ(parsed(*text), project);
    EXPECT_EQ(*projectFileText(parsed(*text), "proj"), *text) << "the text is stable";
}

TEST(ProjectFile, TexturesAndTheirOptionsReadAndWriteBack) {
    const Project project = parsed(R"({"version": 1, "atlas": {"algorithm": "maxrects",
        "textures": ["bc7", "etc2", "bc7"], "texture-container": "ktx", "texture-quality": "thorough",
        "texture-align": "none", "texture-srgb": true}})");
    const TextureSettings& t = project.atlas.pack.textures;
    EXPECT_EQ(t.formats, (std::vector<TextureFormat>{TextureFormat::Bc7, TextureFormat::Etc2}));
    EXPECT_EQ(t.container, TextureContainer::Ktx);
    EXPECT_EQ(t.quality, TextureQuality::Thorough);
    EXPECT_EQ(t.alignment, TextureAlignment::None);
    EXPECT_TRUE(t.srgb);
    const auto text = projectFileText(project, "proj");
    ASSERT_TRUE(text);
    EXPECT_EQ(parsed(*text), project);
    // Without textures none of their keys is written.
    EXPECT_EQ(projectFileText(Project{}, "")->find("texture"), std::string::npos);

    const Project mipmapped = parsed(R"({"version": 1, "atlas": {"algorithm": "rows",
        "textures": ["bc1"], "mipmaps": true}})");
    EXPECT_TRUE(mipmapped.atlas.pack.textures.mipmaps);
    EXPECT_EQ(parsed(*projectFileText(mipmapped, "proj")), mipmapped);
}

TEST(ProjectFile, MissingKeysTakeTheDefaults) {
    const Project project = parsed(R"({"version": 1})");
    EXPECT_EQ(project, Project{});
    EXPECT_EQ(parsed(*projectFileText(project, "")), Project{});
}

TEST(ProjectFile, PathsAreRelativeToTheFolderSoAMovedProjectOpensTheSame) {
    test::TempDir tmp;
    const fs::path before = tmp.path() / "before";
    fs::create_directories(before / "art");
    Project project;
    project.sprites.push_back({(before / "art/hero.png").string(), "hero", 0, 0, 4, 4, false});
    const std::string text = *projectFileText(project, before.string());
    EXPECT_NE(text.find("\"art/hero.png\""), std::string::npos) << text;
    test::writeFileText(before / "p.vorlim", text);

    const fs::path after = tmp.path() / "moved" / "after";
    fs::create_directories(after.parent_path());
    fs::rename(before, after);
    auto opened = readProjectFile((after / "p.vorlim").string());
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->sprites[0].path, (after / "art/hero.png").string());
}

struct Refused {
    const char* label;
    std::string text;
    std::string messagePart;
};

class RefusedProject : public testing::TestWithParam<Refused> {};

TEST_P(RefusedProject, SaysWhyInOneLine) {
    const auto project = parseProjectText(GetParam().text, "");
    ASSERT_FALSE(project);
    EXPECT_EQ(project.failure().kind, AtlasFailureKind::Refused);
    const std::string& message = project.failure().message;
    EXPECT_NE(message.find(GetParam().messagePart), std::string::npos) << message;
    EXPECT_EQ(message.find('\n'), std::string::npos) << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RefusedProject,
    testing::Values(
        Refused{"NewerVersion", R"({"version": 2})", "version 2; this program reads version 1"},
        Refused{"NoVersion", R"({"sprites": []})", "no \"version\""},
        Refused{"BrokenOff", R"({"version": 1, "sprites": [{"path": "a.png")", "damaged at byte"},
        Refused{"NumberBeyondAnyRange", R"({"version": 1, "canvas": {"width": 7e5555}})",
                "a number beyond any value's range"},
        Refused{"NotJsonAtAll", "\x89PNG\r\n", "not a project file"},
        Refused{"NotAnObject", "[1, 2]", "no JSON object"},
        Refused{"UnknownKey", R"({"version": 1, "sprite": []})", "unknown key 'sprite'"},
        Refused{"UnknownAtlasKey", R"({"version": 1, "atlas": {"jobs": 4}})",
                "unknown key 'jobs' in 'atlas'"},
        Refused{"TexturesOnTheCanvas", R"({"version": 1, "atlas": {"textures": ["bc1"]}})",
                "'textures' needs the algorithm rows or maxrects"},
        Refused{"UnknownTexture",
                R"({"version": 1, "atlas": {"algorithm": "rows", "textures": ["pvrtc"]}})",
                "option '--texture' takes astc-4x4"},
        Refused{"MipmapsOffTheGrid",
                R"({"version": 1, "atlas": {"algorithm": "rows", "textures": ["bc1"],
                    "mipmaps": true, "texture-align": "none"}})",
                "--mipmaps cannot be given with --texture-align none"},
        Refused{"WrongType", R"({"version": 1, "atlas": {"padding": "2"}})",
                "'padding' must be a number, not \"2\""},
        Refused{"SwitchAsNumber", R"({"version": 1, "atlas": {"trim": 1}})",
                "'trim' must be true or false"},
        Refused{"FormatNotAList", R"({"version": 1, "atlas": {"format": "libgdx"}})",
                "'format' must be a list"},
        Refused{"ValueTheCommandLineRefuses", R"({"version": 1, "atlas": {"padding": -1}})",
                "whole number from 0 to 8192, not '-1'"},
        Refused{"CombinationTheCommandLineRefuses",
                R"({"version": 1, "atlas": {"algorithm": "rows", "rotate": true}})",
                "--rotate needs --algorithm maxrects"},
        Refused{"FoldersNotAList", R"({"version": 1, "folders": {"path": "art"}})",
                "'folders' must be a list of up to 1000 folders"},
        Refused{"FolderWithoutPath", R"({"version": 1, "folders": [{"include": ["*.png"]}]})",
                "a folder has no \"path\""},
        Refused{"UnknownFolderKey", R"({"version": 1, "folders": [{"path": "a", "deep": true}]})",
                "unknown key 'deep' in a folder"},
        Refused{"PatternNotText", R"({"version": 1, "folders": [{"path": "a", "include": [1]}]})",
                "'include' must be a list of patterns"},
        Refused{"EmptyPattern", R"({"version": 1, "folders": [{"path": "a", "exclude": [""]}]})",
                "'exclude' must be a list of patterns"},
        Refused{"UnknownAlgorithm", R"({"version": 1, "atlas": {"algorithm": "tight"}})",
                "canvas, rows or maxrects, not 'tight'"},
        Refused{"TrimOnTheCanvas", R"({"version": 1, "atlas": {"trim": true}})",
                "'trim' needs the algorithm rows or maxrects"},
        Refused{"VariantsOnTheCanvas",
                R"({"version": 1, "atlas": {"variants": [{"suffix": "@1x", "scale": 0.5}]}})",
                "'variants' needs the algorithm rows or maxrects"},
        Refused{"TwoVariantsOneSuffix",
                R"({"version": 1, "atlas": {"algorithm": "rows", "variants": [
                     {"suffix": "@1x", "scale": 0.5}, {"suffix": "@1x", "scale": 1}]}})",
                "two variants have the suffix '@1x'"},
        Refused{"VariantScaleZero",
                R"({"version": 1, "atlas": {"algorithm": "rows", "variants": [
                     {"suffix": "@0x", "scale": 0}]}})",
                "scale above 0 and at most 4"},
        Refused{"CanvasNotSquare", R"({"version": 1, "canvas": {"width": 1024, "height": 512}})",
                "must be square"},
        Refused{"SpriteWithoutPath", R"({"version": 1, "sprites": [{"name": "a"}]})",
                "no \"path\""},
        Refused{"PivotWithoutY",
                R"({"version": 1, "sprites": [{"path": "a.png", "pivot": {"x": 0.5}}]})",
                "a pivot needs \"x\" and \"y\""},
        Refused{"NegativeBorder",
                R"({"version": 1, "sprites": [{"path": "a.png", "borders": {"left": -1}}]})",
                "'left' must be a whole number of pixels, not -1"},
        Refused{"UnknownBorder",
                R"({"version": 1, "sprites": [{"path": "a.png", "borders": {"middle": 1}}]})",
                "unknown key 'middle' in 'borders'"},
        Refused{"PaddingNotAnObject",
                R"({"version": 1, "sprites": [{"path": "a.png", "padding": 2}]})",
                "'padding' must be an object, not 2"},
        Refused{"FractionalPadding",
                R"({"version": 1, "sprites": [{"path": "a.png", "padding": {"top": 1.5}}]})",
                "'top' must be a whole number of pixels, not 1.5"},
        Refused{"AnimationWithoutName", R"({"version": 1, "animations": [{"frames": []}]})",
                "an animation has no \"name\""},
        Refused{"AnimationStandingStill",
                R"({"version": 1, "animations": [{"name": "a", "fps": 0}]})",
                "'fps' must be a number above 0, not 0"},
        Refused{"AnimationFrameNotAName",
                R"({"version": 1, "animations": [{"name": "a", "frames": [1]}]})",
                "'frames' must be a list of sprite names"},
        Refused{"AnimationsNotOffered", R"({"version": 1, "atlas": {"animations": "names"}})",
                "animations must be none or auto, not 'names'"},
        Refused{"PositionBeyondAnyCanvas",
                R"({"version": 1, "sprites": [{"path": "a.png", "x": 1e300}]})", "'x' 1e+300"},
        Refused{"NegativeWidth", R"({"version": 1, "sprites": [{"path": "a.png", "width": -4}]})",
                "'width' -4"}),
    [](const testing::TestParamInfo<Refused>& param) { return param.param.label; });

std::string nested(std::size_t depth) {
    return std::string(depth, '[') + std::string(depth, ']');
}

// Files no editor writes, made to crash or mislead the reader: each is refused in a line of
// bounded length, whatever the size of the value that is wrong.
struct Hostile {
    const char* label;
    std::string text;
    std::string messagePart;
};

class HostileProject : public testing::TestWithParam<Hostile> {};

TEST_P(HostileProject, IsRefusedInOneShortLine) {
    const auto project = parseProjectText(GetParam().text, "");
    ASSERT_FALSE(project);
    EXPECT_EQ(project.failure().kind, AtlasFailureKind::Refused);
    const std::string& message = project.failure().message;
    EXPECT_NE(message.find(GetParam().messagePart), std::string::npos) << message.substr(0, 2000);
    EXPECT_EQ(message.find('\n'), std::string::npos);
    EXPECT_LT(message.size(), 1000u) << message.substr(0, 2000);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, HostileProject,
    testing::Values(
        Hostile{"DeepCanvas", R"({"version": 1, "canvas": )" + nested(100000) + "}",
                "more than 32 deep"},
        Hostile{
            "DeepPadding",
            R"({"version": 1, "sprites": [{"path": "a.png", "padding": )" + nested(100000) + "}]}",
            "more than 32 deep"},
        Hostile{"DeepName",
                R"({"version": 1, "sprites": [{"path": "a.png", "name": )" + nested(100000) + "}]}",
                "more than 32 deep"},
        Hostile{
            "DeepFrames",
            R"({"version": 1, "animations": [{"name": "a", "frames": )" + nested(100000) + "}]}",
            "more than 32 deep"},
        Hostile{"NestedJustTooDeep", R"({"version": 1, "canvas": )" + nested(32) + "}",
                "more than 32 deep"},
        Hostile{"NestedWithinTheBound", R"({"version": 1, "canvas": )" + nested(31) + "}",
                "'canvas' must be an object, not [[[[["},
        Hostile{"DuplicateTopKey", R"({"version": 1, "sprites": [], "sprites": []})",
                "the key 'sprites' is given twice in one object"},
        Hostile{"DuplicateSpriteKey",
                R"({"version": 1, "sprites": [{"path": "a.png", "x": 1, "x": 2}]})",
                "the key 'x' is given twice"},
        Hostile{"DuplicateAtlasKey",
                R"({"version": 1, "atlas": {"output": "a", "output": "/etc/b"}})",
                "the key 'output' is given twice"},
        Hostile{"HugeWidth",
                R"({"version": 1, "sprites": [{"path": "a.png", "width": 3e38, "height": 16}]})",
                "'width' 3e+38"},
        Hostile{"WidthBeyondAnyImage",
                R"({"version": 1, "sprites": [{"path": "a.png", "width": 32769}]})",
                "'width' 32769"},
        Hostile{"HugePivot",
                R"({"version": 1, "sprites": [{"path": "a.png", "pivot": {"x": 1e308, "y": 0}}]})",
                "'x' must be a number from -1000 to 1000, not 1e+308"},
        Hostile{"HugeAtlasPivot", R"({"version": 1, "atlas": {"pivot": "1e308,-1e308"}})",
                "pivot must lie within 1000 sizes of the sprite"},
        Hostile{"TenMegabyteValue",
                R"({"version": 1, "canvas": ")" + std::string(10'000'000, 'x') + R"("})",
                "'canvas' must be an object, not \"xxxx"},
        Hostile{"TenMegabyteKey", R"({"version": 1, ")" + std::string(10'000'000, 'k') + R"(": 1})",
                "unknown key 'kkkk"},
        Hostile{"OutputWithoutAFileName", R"({"version": 1, "atlas": {"output": "sub/"}})",
                "\"output\" must name a file, not 'sub/'"}),
    [](const testing::TestParamInfo<Hostile>& param) { return param.param.label; });

TEST(ProjectFile, ANameThatIsNotUtf8CannotBeStored) {
    Project project;
    project.sprites.push_back({"a.png", "bad \xff name", 0, 0, 1, 1, false});
    const auto text = projectFileText(project, "");
    ASSERT_FALSE(text);
    EXPECT_EQ(text.failure().kind, AtlasFailureKind::Refused);
    EXPECT_EQ(text.failure().message,
              "a file path or a sprite name is not UTF-8 text, which a project file holds");
}

TEST(ProjectFile, IsKnownByItsExtensionInAnyCase) {
    EXPECT_TRUE(isProjectPath("a/level1.vorlim"));
    EXPECT_TRUE(isProjectPath("LEVEL1.VORLIM"));
    EXPECT_FALSE(isProjectPath("level1.layout"));
    EXPECT_FALSE(isProjectPath("vorlim"));
}

}  // namespace
}  // namespace vorlim
