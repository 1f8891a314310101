#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/command_line.h"

namespace vorlim::cli {
namespace {

using Args = std::vector<std::string>;

PackSettings parsedSettings(Args args) {
    args.insert(args.begin(), "pack");
    args.insert(args.end(), {"-o", "out", "a.png"});
    const auto parsed = parseCommandLine(args);
    if (const auto* error = std::get_if<UsageError>(&parsed)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<PackCommand>(std::get<Options>(parsed)).settings;
}

TEST(PackOptions, DefaultsAreThePlainRows) {
    EXPECT_EQ(parsedSettings({}), PackSettings{});
}

TEST(PackOptions, EveryOptionInBothSpellings) {
    PackSettings expected;
    expected.algorithm = PackAlgorithm::MaxRects;
    expected.padding = 2;
    expected.border = 3;
    expected.extrude = 1;
    expected.trim = expected.alias = expected.rotate = true;
    expected.autoSize = true;
    expected.maxSide = 8192;
    expected.powerOfTwo = expected.square = true;
    expected.scale = 0.5;
    expected.premultiply = expected.multipack = true;
    EXPECT_EQ(
        parsedSettings({"--algorithm", "maxrects",  "--padding", "2",          "--border",
                        "3",           "--extrude", "1",         "--trim",     "--alias",
                        "--rotate",    "--size",    "auto",      "--max-size", "8192",
                        "--pot",       "--square",  "--scale",   "0.5",        "--premultiply",
                        "--multipack"}),
        expected);
    EXPECT_EQ(parsedSettings({"--algorithm=maxrects", "--padding=2", "--border=3", "--extrude=1",
                              "--trim", "--alias", "--rotate", "--size=auto", "--max-size=8192",
                              "--pot", "--square", "--scale=0.5", "--premultiply", "--multipack"}),
              expected);
}

TEST(PackOptions, LayoutWorksWithSpacingMaxRectsAliasesAndScale) {
    const auto parsed =
        parseCommandLine({"pack", "--layout", "l.layout", "--algorithm", "maxrects", "--padding",
                          "2", "--border", "1", "--alias", "--scale", "2", "-o", "o", "a.png"});
    ASSERT_TRUE(std::holds_alternative<Options>(parsed)) << std::get<UsageError>(parsed).message;
}

struct BadPackCase {
    const char* label;
    Args args;
    std::string messagePart;
};

class PackOptionsBad : public testing::TestWithParam<BadPackCase> {};

TEST_P(PackOptionsBad, IsAUsageErrorThatSaysWhy) {
    Args args{"pack"};
    args.insert(args.end(), GetParam().args.begin(), GetParam().args.end());
    args.insert(args.end(), {"-o", "out", "a.png"});
    const auto parsed = parseCommandLine(args);
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_NE(std::get<UsageError>(parsed).message.find(GetParam().messagePart), std::string::npos)
        << std::get<UsageError>(parsed).message;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PackOptionsBad,
    testing::Values(
        BadPackCase{
            "UnknownAlgorithm", {"--algorithm", "skyline"}, "rows or maxrects, not 'skyline'"},
        BadPackCase{"NegativePadding", {"--padding", "-1"}, "'--padding' takes a whole number"},
        BadPackCase{"PaddingNotANumber", {"--padding=2px"}, "'2px'"},
        BadPackCase{"HugeBorder", {"--border", "9000"}, "from 0 to 8192"},
        BadPackCase{"ExtrudeTwice", {"--extrude", "1", "--extrude", "2"}, "given twice"},
        BadPackCase{"SizeNotAuto", {"--size", "1024"}, "takes auto, not '1024'"},
        BadPackCase{"SizeWithCanvas", {"--size", "auto", "--canvas", "2048"}, "exclude each other"},
        BadPackCase{"MaxSizeWithoutAuto", {"--max-size", "2048"}, "--max-size needs --size auto"},
        BadPackCase{"PotWithoutAuto", {"--pot"}, "--pot needs --size auto"},
        BadPackCase{"SquareWithoutAuto", {"--square"}, "--square needs --size auto"},
        BadPackCase{"MaxSizeTooLarge", {"--size", "auto", "--max-size", "8193"}, "1 to 8192"},
        BadPackCase{"MaxSizeZero", {"--size", "auto", "--max-size", "0"}, "1 to 8192"},
        BadPackCase{"ScaleZero", {"--scale", "0"}, "above 0 and at most 4"},
        BadPackCase{"ScaleTooLarge", {"--scale", "4.5"}, "'4.5'"},
        BadPackCase{"ScaleNotANumber", {"--scale", "nan"}, "'nan'"},
        BadPackCase{"ScaleWithComma", {"--scale", "0,5"}, "'0,5'"},
        BadPackCase{"RotateWithRows", {"--rotate"}, "--rotate needs --algorithm maxrects"},
        BadPackCase{"LayoutWithTrim",
                    {"--layout", "l", "--trim"},
                    "--layout cannot be combined with --trim"},
        BadPackCase{"LayoutWithRotate",
                    {"--layout", "l", "--algorithm", "maxrects", "--rotate"},
                    "with --rotate"},
        BadPackCase{"LayoutWithExtrude", {"--layout=l", "--extrude=1"}, "with --extrude"},
        BadPackCase{"LayoutWithMultipack", {"--layout", "l", "--multipack"}, "with --multipack"}),
    [](const testing::TestParamInfo<BadPackCase>& p) { return p.param.label; });

TEST(PackOptions, AreUnknownToExport) {
    const auto parsed = parseCommandLine({"export", "a.layout", "-o", "o", "--trim"});
    ASSERT_TRUE(std::holds_alternative<UsageError>(parsed));
    EXPECT_NE(std::get<UsageError>(parsed).message.find("unknown option '--trim'"),
              std::string::npos);
}

}  // namespace
}  // namespace vorlim::cli
