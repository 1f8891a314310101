#include "app/number_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>

namespace vorlim {
namespace {

constexpr float kInf = std::numeric_limits<float>::infinity();

TEST(WholeNumberDisplay, Table) {
    struct Case {
        float value;
        const char* text;
    };
    const Case cases[] = {
        {0.0f, "0"},
        {-0.0f, "0"},
        {2.5f, "3"},
        {-2.5f, "-3"},
        {0.5f, "1"},
        {0.49f, "0"},
        {-0.4f, "-0"},
        {-0.5f, "-1"},
        {10.6f, "11"},
        {133.4f, "133"},
        {1.5f, "2"},
        {-1.49f, "-1"},
        {16777217.0f, "16777216"},
        {2147483648.0f, "2147483648"},
        {-3e10f, "-30000001024"},
        {3e38f, "300000000549775575777803994281145270272"},
        {std::numeric_limits<float>::max(), "340282346638528859811704183484516925440"},
        {kInf, "+Infinity"},
        {-kInf, "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const Case& c : cases) EXPECT_EQ(formatWholeNumber(c.value), c.text) << c.value;
}

struct ParseCase {
    const char* text;
    float value;
};

const ParseCase kParseCases[] = {
    {"", 0.0f},
    {"12", 12.0f},
    {"007", 7.0f},
    {"   42", 42.0f},
    {"\t-3", -3.0f},
    {"-0", -0.0f},
    {"+5", 5.0f},
    {"1.5", 1.5f},
    {".5", 0.5f},
    {"5.", 5.0f},
    {"2.5e2", 250.0f},
    {"1e", 1.0f},
    {"1e+", 1.0f},
    {"3E-1", 0.3f},
    {"12abc", 12.0f},
    {"1,5", 1.0f},
    {"abc", 0.0f},
    {"-", 0.0f},
    {".", 0.0f},
    {"0x10", 0.0f},
    {"inf", 0.0f},
    {"Infinity", 0.0f},
    {"16777217", 16777216.0f},
    {"1e39", kInf},
    {"-1e39", -kInf},
    {"1e400", kInf},
    {"1e-400", 0.0f},
    {"+Infinity", kInf},
    {"-INFINITY", -kInf},
    {"+infinity", kInf},
    {"+Infinity ", 0.0f},
};

void expectParses(const ParseCase& c) {
    const float parsed = parseFieldNumber(c.text);
    EXPECT_EQ(parsed, c.value) << '"' << c.text << '"';
    EXPECT_EQ(std::signbit(parsed), std::signbit(c.value)) << '"' << c.text << '"';
}

TEST(FieldNumberParsing, Table) {
    for (const ParseCase& c : kParseCases) expectParses(c);
    EXPECT_TRUE(std::isnan(parseFieldNumber("NaN")));
    EXPECT_TRUE(std::isnan(parseFieldNumber("nan")));
}

TEST(FieldNumberParsing, DisplayedTextReadsBack) {
    for (float value : {-3.0f, 0.0f, 1024.0f, -kInf, kInf, 3e38f}) {
        EXPECT_EQ(parseFieldNumber(formatWholeNumber(value)), value) << value;
    }
    EXPECT_EQ(parseFieldNumber(formatWholeNumber(-0.4f)), 0.0f);
}

TEST(FieldNumberParsing, IgnoresADecimalCommaLocale) {
    const char* chosen = nullptr;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"}) {
        if (std::setlocale(LC_ALL, name)) {
            chosen = name;
            break;
        }
    }
    if (!chosen) GTEST_SKIP() << "no decimal-comma locale installed";
    for (const ParseCase& c : kParseCases) expectParses(c);
    EXPECT_EQ(formatWholeNumber(-2.5f), "-3");
    EXPECT_EQ(formatWholeNumber(1234567.0f), "1234567");
    std::setlocale(LC_ALL, "C");
}

// In a Turkish locale "I" does not lower to "i", so a locale-aware compare misses "+infinity".
TEST(FieldNumberParsing, InfinityWordsIgnoreATurkishLocale) {
    if (!std::setlocale(LC_ALL, "tr_TR.UTF-8")) GTEST_SKIP() << "no Turkish locale installed";
    EXPECT_EQ(parseFieldNumber("+infinity"), kInf);
    EXPECT_EQ(parseFieldNumber("-INFINITY"), -kInf);
    EXPECT_TRUE(std::isnan(parseFieldNumber("nan")));
    std::setlocale(LC_ALL, "C");
}

}  // namespace
}  // namespace vorlim
