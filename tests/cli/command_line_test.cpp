#include "cli/command_line.h"

#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"

namespace vorlim::cli {

namespace {

using Args = std::vector<std::string>;

PackSettings rotatedFor(RotationDirection direction) {
    PackSettings settings;
    settings.algorithm = PackAlgorithm::MaxRects;
    settings.rotate = true;
    settings.rotation = direction;
    return settings;
}

FormatOptions formats(std::vector<std::string_view> names,
                      SpriteNames spriteNames = SpriteNames::File,
                      std::optional<std::string> root = std::nullopt,
                      std::optional<AtlasPivot> pivot = std::nullopt) {
    FormatOptions options;
    for (const std::string_view name : names) options.formats.push_back(findAtlasFormat(name));
    options.names = spriteNames;
    options.root = std::move(root);
    options.pivot = pivot;
    return options;
}

FormatOptions godotFormat(std::string root) {
    FormatOptions options = formats({"godot"});
    options.godotRoot = std::move(root);
    return options;
}

// Only the templates: no XML is written beside them.
FormatOptions templated(std::vector<TemplateChoice> templates) {
    FormatOptions options;
    options.templates = std::move(templates);
    return options;
}

FormatOptions withAnimations(FormatOptions options) {
    options.animationsFromNames = true;
    return options;
}

struct GoodCase {
    const char* label;
    Args args;
    Options expected;
};

class ParseGood : public testing::TestWithParam<GoodCase> {};

TEST_P(ParseGood, GivesTheCommand) {
    const auto parsed = parseCommandLine(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
    EXPECT_TRUE(std::get<Options>(parsed) == GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseGood,
    testing::Values(
        GoodCase{"Help", {"--help"}, ShowHelp{}}, GoodCase{"ShortHelp", {"-h"}, ShowHelp{}},
        GoodCase{"HelpAfterCommand", {"pack", "--help"}, ShowHelp{"pack"}},
        GoodCase{"HelpOfExport", {"export", "-h"}, ShowHelp{"export"}},
        GoodCase{"HelpCommand", {"help", "export"}, ShowHelp{"export"}},
        GoodCase{"HelpOfBuild", {"build", "--help"}, ShowHelp{"build"}},
        GoodCase{"Version", {"--version"}, ShowVersion{}},
        GoodCase{"ExportDefaultCanvas",
                 {"export", "a.layout", "-o", "out"},
                 ExportCommand{"a.layout", "out", 1024}},
        GoodCase{"ExportOptionsFirst",
                 {"export", "--canvas", "4096", "-o", "o.png", "a.layout"},
                 ExportCommand{"a.layout", "o.png", 4096}},
        GoodCase{"ExportEqualsForms",
                 {"export", "--canvas=512", "--output=o", "a.layout"},
                 ExportCommand{"a.layout", "o", 512}},
        GoodCase{"Pack",
                 {"pack", "-o", "o", "a.png", "b.bmp"},
                 PackCommand{{"a.png", "b.bmp"}, "o", std::nullopt, 1024}},
        GoodCase{"PackWithLayout",
                 {"pack", "--canvas", "2048", "--layout", "l.layout", "-o", "o", "a.png"},
                 PackCommand{{"a.png"}, "o", "l.layout", 2048}},
        GoodCase{"ShortOptionWithItsValueAttached",
                 {"pack", "-oout", "a.png"},
                 PackCommand{{"a.png"}, "out", std::nullopt, 1024}},
        GoodCase{"HelpAfterDashDashIsAFile",
                 {"pack", "-o", "o", "--", "--help"},
                 PackCommand{{"--help"}, "o", std::nullopt, 1024}},
        GoodCase{"DashAndEmptyAreFiles",
                 {"pack", "-o", "o", "-", ""},
                 PackCommand{{"-", ""}, "o", std::nullopt, 1024}},
        GoodCase{"DashDashEndsOptions",
                 {"pack", "-o", "o", "--", "-odd.png", "--canvas"},
                 PackCommand{{"-odd.png", "--canvas"}, "o", std::nullopt, 1024}},
        GoodCase{"Build",
                 {"build", "level.vorlim"},
                 BuildCommand{"level.vorlim", std::nullopt, 0, false}},
        GoodCase{"BuildWithEveryOption",
                 {"build", "--force", "-j", "2", "level.vorlim", "--output=out/sheet"},
                 BuildCommand{"level.vorlim", "out/sheet", 2, true}},
        GoodCase{"BuildWithTheFolderRules",
                 {"build", "level.vorlim", "--memory", "2G", "--allow-outside", "--inputs-inside"},
                 BuildCommand{"level.vorlim", std::nullopt, 0, false, false, std::uint64_t{2} << 30,
                              true, true}},
        GoodCase{"StrictExport",
                 {"export", "--strict", "a.layout", "-o", "o"},
                 ExportCommand{"a.layout", "o", 1024, {}, 0, defaultFormatOptions(), true}},
        GoodCase{"StrictPack",
                 {"pack", "-o", "o", "a.png", "--strict"},
                 PackCommand{
                     {"a.png"}, "o", std::nullopt, 1024, {}, 0, {}, defaultFormatOptions(), true}},
        GoodCase{"NoFormatIsTheXml",
                 {"pack", "-o", "o", "a.png"},
                 PackCommand{{"a.png"}, "o", std::nullopt, 1024, {}, 0, {}, formats({"starling"})}},
        GoodCase{"FormatsInTheOrderGiven",
                 {"pack", "--format", "libgdx", "--format=json-hash", "--format", "starling", "-o",
                  "o", "a.png"},
                 PackCommand{{"a.png"},
                             "o",
                             std::nullopt,
                             1024,
                             {},
                             0,
                             {},
                             formats({"libgdx", "json-hash", "starling"})}},
        GoodCase{"PathNamesBelowARootWithAPivot",
                 {"pack", "--names", "path", "--root=art", "--format", "phaser3", "--pivot",
                  "0.5,1", "-o", "o", "art/a.png"},
                 PackCommand{{"art/a.png"},
                             "o",
                             std::nullopt,
                             1024,
                             {},
                             0,
                             {},
                             formats({"phaser3"}, SpriteNames::Path, "art", AtlasPivot{0.5, 1})}},
        GoodCase{"RotationTheWayTheFormatTurnsBack",
                 {"pack", "--algorithm", "maxrects", "--rotate", "--format", "libgdx", "-o", "o",
                  "a.png"},
                 PackCommand{{"a.png"},
                             "o",
                             std::nullopt,
                             1024,
                             {},
                             0,
                             rotatedFor(RotationDirection::CounterClockwise),
                             formats({"libgdx"})}},
        GoodCase{"FileNamesSaidOutright",
                 {"pack", "--names", "file", "-o", "o", "a.png"},
                 PackCommand{{"a.png"}, "o", std::nullopt, 1024, {}, 0, {}, formats({"starling"})}},
        GoodCase{"AnimationsFromNamesWithAPivotInTheXml",
                 {"pack", "--animations", "auto", "--pivot", "0.5,1", "-o", "o", "a.png"},
                 PackCommand{{"a.png"},
                             "o",
                             std::nullopt,
                             1024,
                             {},
                             0,
                             {},
                             withAnimations(formats({"starling"}, SpriteNames::File, std::nullopt,
                                                    AtlasPivot{0.5, 1}))}},
        GoodCase{"ExportWithAFormatAndAPivot",
                 {"export", "a.layout", "-o", "o", "--format", "json-array", "--pivot=-0.25,2"},
                 ExportCommand{"a.layout",
                               "o",
                               1024,
                               {},
                               0,
                               formats({"json-array"}, SpriteNames::File, std::nullopt,
                                       AtlasPivot{-0.25, 2})}},
        GoodCase{
            "GodotRootAsGiven",
            {"export", "a.layout", "-o", "art/ui", "--format", "godot", "--godot-root", "art/"},
            ExportCommand{"a.layout", "art/ui", 1024, {}, 0, godotFormat("art/")}},
        GoodCase{"TemplatesWithTheirExtensions",
                 {"export", "a.layout", "-o", "o", "--template", "e.json.mst", "--template",
                  "Starling.mst", "--template-ext", ".js", "--template-ext", "xml"},
                 ExportCommand{"a.layout", "o", 1024, {}, 0,
                               templated({{"e.json.mst", ".js"}, {"Starling.mst", ".xml"}})}},
        GoodCase{"ATemplateBesideTheXml",
                 {"export", "a.layout", "-o", "o", "--format", "starling", "--template",
                  "e.json.mst"},
                 ExportCommand{"a.layout", "o", 1024, {}, 0, [] {
                                   FormatOptions options = formats({"starling"});
                                   options.templates = {{"e.json.mst", ".json"}};
                                   return options;
                               }()}}),
    [](const testing::TestParamInfo<GoodCase>& param) { return param.param.label; });

struct BadCase {
    const char* label;
    Args args;
    std::string messagePart;
};

class ParseBad : public testing::TestWithParam<BadCase> {};

TEST_P(ParseBad, IsAUsageErrorThatSaysWhy) {
    const auto parsed = parseCommandLine(GetParam().args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_NE(std::get<UsageError>(parsed).message.find(GetParam().messagePart), std::string::npos)
        << std::get<UsageError>(parsed).message;

    std::ostringstream out, err;
    EXPECT_EQ(runCli(GetParam().args, out, err, false), kExitUsage);
    EXPECT_TRUE(out.str().empty());
    const std::string message = err.str();
    EXPECT_TRUE(message.starts_with("vorlim-pack: ")) << message;
    EXPECT_EQ(message.find('\n'), message.size() - 1) << "one line: " << message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParseBad,
    testing::Values(
        BadCase{"Nothing", {}, "no command"},
        BadCase{"UnknownCommand", {"deploy", "x"}, "unknown command 'deploy'"},
        BadCase{"BuildWithoutProject", {"build", "--force"}, "project file is missing"},
        BadCase{"BuildTwoProjects", {"build", "a.vorlim", "b.vorlim"}, "'b.vorlim'"},
        BadCase{"BuildTakesNoPackOptions", {"build", "a.vorlim", "--trim"}, "'--trim'"},
        BadCase{"BuildOutputTwice", {"build", "a.vorlim", "-o", "x", "-o", "y"}, "given twice"},
        BadCase{"UnknownOption", {"export", "a.layout", "-o", "o", "--fast"}, "'--fast'"},
        BadCase{"MisspeltOption",
                {"pack", "-o", "o", "--paddin", "2", "a.png"},
                "unknown option '--paddin' (did you mean '--padding'?)"},
        BadCase{"MisspeltOptionWithValue",
                {"pack", "-o", "o", "--algoritm=maxrects", "a.png"},
                "(did you mean '--algorithm'?)"},
        BadCase{"MisspeltBuildOption",
                {"build", "game.vorlim", "--forse"},
                "(did you mean '--force'?)"},
        BadCase{"MisspeltExportOption",
                {"export", "a.layout", "-o", "o", "--stirct"},
                "(did you mean '--strict'?)"},
        BadCase{"LayoutOptionOnExport", {"export", "a", "-o", "o", "--layout", "l"}, "'--layout'"},
        BadCase{"MissingOutput", {"export", "a.layout"}, "-o OUTPUT"},
        BadCase{"OutputWithoutValue", {"export", "a.layout", "-o"}, "'-o' needs a value"},
        BadCase{"EmptyOutput", {"export", "a.layout", "-o", ""}, "needs a file name"},
        BadCase{"OutputIsAFolder", {"pack", "-o", "out/", "a.png"}, "'out/'"},
        BadCase{"OutputTwice", {"pack", "-o", "a", "-o", "b", "a.png"}, "given twice"},
        BadCase{"OutputTwiceInBothSpellings",
                {"pack", "-o", "a", "--output=b", "a.png"},
                "given twice"},
        BadCase{"LayoutTwice", {"pack", "-o", "o", "--layout", "a", "--layout=b", "x"}, "twice"},
        BadCase{"LongOptionWithoutValue", {"pack", "a.png", "-o", "o", "--layout"}, "'--layout'"},
        BadCase{"CanvasNotOffered", {"export", "a", "-o", "o", "--canvas", "300"}, "'300'"},
        BadCase{"CanvasNotANumber", {"export", "a", "-o", "o", "--canvas=big"}, "'big'"},
        BadCase{"CanvasWithoutValue", {"export", "a", "-o", "o", "--canvas"}, "needs a value"},
        BadCase{"CanvasTwice",
                {"export", "a", "-o", "o", "--canvas", "512", "--canvas=512"},
                "given twice"},
        BadCase{"ExportWithoutLayout", {"export", "-o", "o"}, "layout file is missing"},
        BadCase{"ExportTwoLayouts", {"export", "a", "b", "-o", "o"}, "'b'"},
        BadCase{"PackWithoutImages", {"pack", "-o", "o"}, "no image files"},
        BadCase{"NewlineInUnknownOption", {"pack", "--x\nforged line", "a.png"}, "'--x?forged"},
        BadCase{"ControlCharactersInCommand", {"\x1b[2Jbuild"}, "'?[2Jbuild'"},
        BadCase{"UnknownFormat",
                {"pack", "-o", "o", "--format", "xml", "a.png"},
                "unknown format 'xml' (starling, json-hash, json-array, phaser3, libgdx, cocos2d, "
                "godot, unity, css)"},
        BadCase{"FormatTwice",
                {"pack", "-o", "o", "--format", "libgdx", "--format=libgdx", "a.png"},
                "format 'libgdx' given twice"},
        BadCase{
            "TwoFormatsWritingOneFile",
            {"pack", "-o", "out/s.png", "--format", "json-hash", "--format", "phaser3", "a.png"},
            "formats 'json-hash' and 'phaser3' would both write 'out/s.json'"},
        BadCase{"RotateForOppositeConventions",
                {"pack", "-o", "o", "--algorithm", "maxrects", "--rotate", "--format", "json-hash",
                 "--format", "libgdx", "a.png"},
                "--rotate cannot serve 'json-hash' and 'libgdx' at once"},
        BadCase{"RotateForPhaserOnly",
                {"pack", "-o", "o", "--algorithm", "maxrects", "--rotate", "--format", "phaser3",
                 "a.png"},
                "the phaser3 format is read by Phaser 3, which does not draw turned frames"},
        BadCase{"RotateForUnity",
                {"pack", "-o", "o", "--algorithm", "maxrects", "--rotate", "--format", "unity",
                 "a.png"},
                "the unity format is read by Unity's sprite importer, which does not turn sprites"},
        BadCase{"GodotWithoutItsProject",
                {"pack", "-o", "o", "--format", "godot", "a.png"},
                "the godot format needs --godot-root"},
        BadCase{"FormatWithoutValue", {"pack", "-o", "o", "a.png", "--format"}, "needs a value"},
        BadCase{"TemplateNamingNoExtension",
                {"pack", "-o", "o", "a.png", "--template", "JsonHash.mst"},
                "the template 'JsonHash.mst' needs '--template-ext'"},
        BadCase{"TemplateExtensionAlone",
                {"pack", "-o", "o", "a.png", "--template-ext", "json"},
                "'--template-ext' needs '--template'"},
        BadCase{"TemplateExtensionNotAnExtension",
                {"export", "a.layout", "-o", "o", "--template", "a.mst", "--template-ext", "x/y"},
                "takes an extension such as json or .json, not 'x/y'"},
        BadCase{"TemplateExtensionsNotOnePerTemplate",
                {"pack", "-o", "o", "a.png", "--template", "a.mst", "--template", "b.mst",
                 "--template", "c.mst", "--template-ext", "txt", "--template-ext", "xml"},
                "given 2 times for 3 templates"},
        BadCase{"TemplateTwice",
                {"pack", "-o", "o", "a.png", "--template", "a.json.mst", "--template",
                 "a.json.mst"},
                "template 'a.json.mst' given twice"},
        BadCase{"TemplateWritingAFormatsFile",
                {"pack", "-o", "o", "a.png", "--format", "json-hash", "--template", "e.json.mst"},
                "formats 'json-hash' and 'e.json.mst' would both write 'o.json'"},
        BadCase{"TemplatesWritingOneFile",
                {"pack", "-o", "o", "a.png", "--template", "a.mst", "--template", "b.mst",
                 "--template-ext", "txt"},
                "formats 'a.mst' and 'b.mst' would both write 'o.txt'"},
        BadCase{"TemplateTurningLikeNoLibgdx",
                {"pack", "-o", "o", "a.png", "--algorithm", "maxrects", "--rotate", "--format",
                 "libgdx", "--template", "e.json.mst"},
                "--rotate cannot serve 'libgdx' and 'e.json.mst'"},
        BadCase{"PivotWithLibgdx",
                {"pack", "-o", "o", "--format", "json-hash", "--format", "libgdx", "--pivot", "0,0",
                 "a.png"},
                "the libgdx format has no pivot"},
        BadCase{"PivotOneNumber",
                {"pack", "-o", "o", "--format", "json-hash", "--pivot", "0.5", "a.png"},
                "'0.5'"},
        BadCase{"PivotNotNumbers",
                {"pack", "-o", "o", "--format", "json-hash", "--pivot", "0.5,top", "a.png"},
                "'0.5,top'"},
        BadCase{"PivotNotFinite",
                {"pack", "-o", "o", "--format", "json-hash", "--pivot", "inf,0", "a.png"},
                "'inf,0'"},
        BadCase{"PivotFarOutside",
                {"pack", "-o", "o", "--format", "unity", "--pivot", "1e308,-1e308", "a.png"},
                "pivot must lie within 1000 sizes of the sprite, not '1e308,-1e308'"},
        BadCase{"BuildMemoryNotASize",
                {"build", "level.vorlim", "--memory", "12X"},
                "option '--memory' takes a size such as 512M or 4G"},
        BadCase{
            "PivotTwice",
            {"pack", "-o", "o", "--format", "json-hash", "--pivot", "0,0", "--pivot=1,1", "a.png"},
            "given twice"},
        BadCase{"AnimationsNotOffered",
                {"pack", "-o", "o", "--animations", "names", "a.png"},
                "animations must be none or auto, not 'names'"},
        BadCase{"AnimationsTwice",
                {"pack", "-o", "o", "--animations", "auto", "--animations=none", "a.png"},
                "option '--animations' given twice"},
        BadCase{"AnimationsForAnExport",
                {"export", "a.layout", "-o", "o", "--animations", "auto"},
                "--animations"},
        BadCase{"NamesNotOffered", {"pack", "-o", "o", "--names", "full", "a.png"}, "'full'"},
        BadCase{"RootWithoutPathNames",
                {"pack", "-o", "o", "--root", "art", "a.png"},
                "'--root' needs '--names path'"},
        BadCase{"NamesOnExport", {"export", "a", "-o", "o", "--names", "path"}, "'--names'"},
        BadCase{"EightBitControlInCommand",
                {"\xc2\x9b"
                 "2J\xc3\xa9"},
                "'?2J\xc3\xa9'"}),
    [](const testing::TestParamInfo<BadCase>& param) { return param.param.label; });

INSTANTIATE_TEST_SUITE_P(
    PngAndJobs, ParseGood,
    testing::Values(
        GoodCase{
            "PackPngOptionsAndJobs",
            {"pack", "--png-level", "6", "--png-filter", "smallest", "-j", "4", "-o", "o", "a.png"},
            PackCommand{{"a.png"}, "o", std::nullopt, 1024, PngOptions{6, PngFilter::Smallest}, 4}},
        GoodCase{"ExportPngOptionsAndJobsAttached",
                 {"export", "a.layout", "-o", "o", "-j1", "--png-filter=adaptive", "--png-level=0"},
                 ExportCommand{"a.layout", "o", 1024, PngOptions{0, PngFilter::Adaptive}, 1}},
        GoodCase{
            "OptimizeKeepsTheSmallerFilterUnlessOneIsGiven",
            {"pack", "--png-optimize", "-o", "o", "a.png"},
            PackCommand{
                {"a.png"}, "o", std::nullopt, 1024, PngOptions{9, PngFilter::Smallest, true}, 0}},
        GoodCase{"OptimizeWithAFilter",
                 {"export", "a.layout", "-o", "o", "--png-filter", "none", "--png-optimize"},
                 ExportCommand{"a.layout", "o", 1024, PngOptions{9, PngFilter::None, true}, 0}},
        GoodCase{"LongJobsAndFilterNone",
                 {"export", "a.layout", "-o", "o", "--jobs", "15", "--png-filter", "none"},
                 ExportCommand{"a.layout", "o", 1024, PngOptions{}, 15}},
        GoodCase{"PackMemoryInMegabytes",
                 {"pack", "--memory", "512M", "-o", "o", "a.png"},
                 PackCommand{{"a.png"},
                             "o",
                             std::nullopt,
                             1024,
                             {},
                             0,
                             {},
                             defaultFormatOptions(),
                             false,
                             std::uint64_t{512} << 20}},
        GoodCase{"PackMemoryInBytesAndGigabytes",
                 {"pack", "--memory=4096", "-o", "o", "a.png"},
                 PackCommand{{"a.png"},
                             "o",
                             std::nullopt,
                             1024,
                             {},
                             0,
                             {},
                             defaultFormatOptions(),
                             false,
                             4096}},
        GoodCase{"PackMemoryLowerCase",
                 {"pack", "--memory", "3g", "-o", "o", "a.png"},
                 PackCommand{{"a.png"},
                             "o",
                             std::nullopt,
                             1024,
                             {},
                             0,
                             {},
                             defaultFormatOptions(),
                             false,
                             std::uint64_t{3} << 30}}),
    [](const testing::TestParamInfo<GoodCase>& param) { return param.param.label; });

INSTANTIATE_TEST_SUITE_P(
    PngAndJobs, ParseBad,
    testing::Values(
        BadCase{"PngLevelAboveTwelve", {"export", "a", "-o", "o", "--png-level", "13"}, "'13'"},
        BadCase{"PngLevelNotANumber", {"export", "a", "-o", "o", "--png-level=max"}, "0 to 12"},
        BadCase{"PngLevelTwice",
                {"pack", "-o", "o", "--png-level", "1", "--png-level=2", "a.png"},
                "given twice"},
        BadCase{"PngFilterUnknown", {"pack", "-o", "o", "--png-filter", "paeth", "a"}, "'paeth'"},
        BadCase{"MemoryZero", {"pack", "-o", "o", "--memory", "0", "a"}, "such as 512M"},
        BadCase{"MemoryFraction", {"pack", "-o", "o", "--memory", "1.5G", "a"}, "'1.5G'"},
        BadCase{"MemoryUnknownUnit", {"pack", "-o", "o", "--memory", "2GB", "a"}, "'2GB'"},
        BadCase{"MemoryBeyondAnyMachine", {"pack", "-o", "o", "--memory=99999999T", "a"}, "'9"},
        BadCase{"MemoryTwice", {"pack", "-o", "o", "--memory=1G", "--memory=2G", "a"}, "twice"},
        BadCase{"MemoryOnExport", {"export", "a", "-o", "o", "--memory", "1G"}, "'--memory'"},
        BadCase{"PngFilterTwice",
                {"pack", "-o", "o", "--png-filter=none", "--png-filter=none", "a"},
                "given twice"},
        BadCase{"NoJobs", {"pack", "-o", "o", "-j", "0", "a.png"}, "1 or more, not '0'"},
        BadCase{"JobsNotANumber", {"pack", "-o", "o", "--jobs=all", "a.png"}, "'all'"},
        BadCase{"JobsWithoutValue", {"pack", "-o", "o", "a.png", "-j"}, "'-j' needs a value"},
        BadCase{"JobsTwice", {"pack", "-o", "o", "-j", "2", "--jobs", "2", "a"}, "given twice"}),
    [](const testing::TestParamInfo<BadCase>& param) { return param.param.label; });

TEST(NearestOption, SuggestsOnlyWithinTwoEdits) {
    const std::vector<std::string> known = {"--padding", "--border", "--png-level", "--strict"};
    const std::pair<const char*, const char*> cases[] = {
        {"--paddng", "--padding"},
        {"--bordre", "--border"},
        {"--png-levle=3", "--png-level"},
        {"--fast", ""},
        {"--paddingggg", ""},
        {"--strict", "--strict"},
    };
    for (const auto& [written, nearest] : cases) {
        EXPECT_EQ(nearestOption(written, known), nearest) << written;
    }
    // Far from every option of the command: no guess in the message.
    EXPECT_EQ(
        std::get<UsageError>(parseCommandLine({"export", "a", "-o", "o", "--zzzzzz"})).message,
        "unknown option '--zzzzzz'");
}

TEST(RunCli, EachCommandsHelpShowsItsOwnOptions) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"export", "--help"}, out, err, false), kExitSuccess);
    const std::string exportHelp = out.str();
    EXPECT_NE(exportHelp.find("vorlim-pack export LAYOUT"), std::string::npos);
    EXPECT_NE(exportHelp.find("--png-level"), std::string::npos);
    EXPECT_EQ(exportHelp.find("--padding"), std::string::npos);
    EXPECT_EQ(exportHelp.find("vorlim-pack pack"), std::string::npos);
    out.str("");
    EXPECT_EQ(runCli({"pack", "-h"}, out, err, false), kExitSuccess);
    const std::string packHelp = out.str();
    EXPECT_NE(packHelp.find("--padding"), std::string::npos);
    EXPECT_NE(packHelp.find("--layout FILE"), std::string::npos);
    EXPECT_EQ(packHelp.find("vorlim-pack export"), std::string::npos);
    // --rotate says that libGDX turns sprites the other way.
    EXPECT_NE(packHelp.find("counter-clockwise with --format libgdx"), std::string::npos);
    out.str("");
    EXPECT_EQ(runCli({"build", "--help"}, out, err, false), kExitSuccess);
    EXPECT_NE(out.str().find("--watch"), std::string::npos);
    EXPECT_EQ(out.str().find("--padding"), std::string::npos);
    out.str("");
    EXPECT_EQ(runCli({"--help"}, out, err, false), kExitSuccess);
    EXPECT_NE(out.str().find("vorlim-pack COMMAND --help"), std::string::npos);
    EXPECT_NE(out.str().find("vorlim-pack build PROJECT"), std::string::npos);
    EXPECT_NE(out.str().find("vorlim-pack export LAYOUT"), std::string::npos);
    EXPECT_NE(out.str().find("--padding"), std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

// `help CMD` is `CMD --help`, for every command, and not the whole help.
class HelpCommand : public testing::TestWithParam<std::string_view> {};

TEST_P(HelpCommand, PrintsThatCommandsOwnHelp) {
    const std::string command(GetParam());
    const auto printed = [](const Args& args) {
        std::ostringstream out, err;
        EXPECT_EQ(runCli(args, out, err, false), kExitSuccess);
        EXPECT_TRUE(err.str().empty());
        return out.str();
    };
    const std::string own = printed({command, "--help"});
    EXPECT_EQ(printed({"help", command}), own);
    EXPECT_NE(own, printed({"--help"}));
    EXPECT_NE(own.find("vorlim-pack " + command + " "), std::string::npos) << own;
}

INSTANTIATE_TEST_SUITE_P(EveryCommand, HelpCommand, testing::ValuesIn(commandNames()),
                         [](const auto& param) { return std::string(param.param); });

TEST(RunCli, HelpAndVersionGoToStandardOutput) {
    std::ostringstream out, err;
    EXPECT_EQ(runCli({"--version"}, out, err, false), kExitSuccess);
    EXPECT_EQ(out.str(), "vorlim-pack 1.2.0\n");
    out.str("");
    EXPECT_EQ(runCli({"--help"}, out, err, false), kExitSuccess);
    EXPECT_NE(out.str().find("vorlim-pack pack [--canvas SIZE] [--layout OUT.layout] -o OUTPUT"),
              std::string::npos);
    EXPECT_TRUE(err.str().empty());
}

}  // namespace
}  // namespace vorlim::cli
