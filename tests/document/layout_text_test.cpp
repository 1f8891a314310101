#include "document/layout_text.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <limits>
#include <locale>

#include "document_test_support.h"

namespace vorlim {
namespace {

using testing::makeSprite;
using testing::RecordingViews;

struct NumberCase {
    float value;
    const char* text;
};

TEST(LayoutNumber, WritesTheExactValueRoundedToHundredthsHalvesAwayFromZero) {
    const float inf = std::numeric_limits<float>::infinity();
    const NumberCase cases[] = {
        {10.0f, "10.00"},
        {20.5f, "20.50"},
        {-3.25f, "-3.25"},
        {1.0f / 3.0f, "0.33"},
        {0.0f, "0.00"},
        {-0.0f, "0.00"},
        {0.125f, "0.13"},
        {-0.375f, "-0.38"},
        {-0.001f, "-0.00"},
        {33.333f, "33.33"},
        {12.345f, "12.35"},  // the float lies just above the half
        {1.005f, "1.00"},    // ... and this one just below
        {2.675f, "2.67"},
        {0.995f, "1.00"},     // carry into the integer part
        {99.995f, "100.00"},  // carry adds a digit
        {9.995f, "9.99"},
        {1234567.875f, "1234567.88"},
        {std::numeric_limits<float>::denorm_min(), "0.00"},
        {-std::numeric_limits<float>::denorm_min(), "-0.00"},
        {3e38f, "300000000549775575777803994281145270272.00"},
        {-3e38f, "-300000000549775575777803994281145270272.00"},
        {inf, "+Infinity"},
        {-inf, "-Infinity"},
        {std::numeric_limits<float>::quiet_NaN(), "NaN"},
    };
    for (const NumberCase& c : cases) {
        EXPECT_EQ(formatLayoutNumber(c.value), c.text) << "value " << c.value;
    }
}

TEST(LayoutNumber, ReadsDecimalsInTheCLocale) {
    const float inf = std::numeric_limits<float>::infinity();
    const NumberCase cases[] = {
        {10.0f, "10.00"},     {-3.25f, "  -3.25"},
        {-3.25f, "\t-3.25"},  {3.25f, "+3.25"},
        {0.5f, ".5"},         {-0.5f, "-.5"},
        {1000.0f, "1e3"},     {1.5f, "1.5abc"},
        {1.0f, "1,5"},        {1.0f, "1e"},
        {33.33f, "33.33"},    {0.0f, "abc"},
        {0.0f, ""},           {0.0f, "-"},
        {0.0f, "."},          {0.0f, "0x10"},  // hexadecimal is not a decimal number
        {0.0f, "inf"},        {0.0f, "Infinity"},
        {0.0f, "+Infinity "},  // the words count only as the whole field
        {inf, "1e50"},        {-inf, "-1e50"},
        {inf, "+Infinity"},   {-inf, "-INFINITY"},
        {inf, "+infinity"},
    };
    for (const NumberCase& c : cases) {
        const float got = parseLayoutDecimal(c.text);
        EXPECT_EQ(got, c.value) << "field \"" << c.text << "\"";
        EXPECT_EQ(std::signbit(got), std::signbit(c.value)) << "field \"" << c.text << "\"";
    }
    EXPECT_TRUE(std::isnan(parseLayoutDecimal("NaN")));
    EXPECT_TRUE(std::isnan(parseLayoutDecimal("nan")));
}

TEST(LayoutNumber, RoundsTheDecimalOnceToFloat) {
    // Just above the midpoint of 1 and the next float: a detour through double would land
    // exactly on the midpoint and then round down to 1.
    EXPECT_EQ(parseLayoutDecimal("1.000000059604644775390625000001"), std::nextafter(1.0f, 2.0f));
    EXPECT_EQ(parseLayoutDecimal("16777217.00"), 16777216.0f);  // a true tie goes to even
    EXPECT_EQ(parseLayoutDecimal("0.1"), 0.1f);
}

struct StringCase {
    std::string text;
    std::string field;
};

TEST(LayoutString, EncodesUtf8BytesAsBase64) {
    const StringCase cases[] = {
        {"", "B64:"},
        {"h", "B64:aA=="},
        {"he", "B64:aGU="},
        {"her", "B64:aGVy"},
        {"hero", "B64:aGVybw=="},
        {"C:\\art\\hero.png", "B64:QzpcYXJ0XGhlcm8ucG5n"},
        {"\xFF\xFE\xFD", "B64://79"},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(encodeLayoutString(c.text), c.field) << c.text;
        EXPECT_EQ(decodeLayoutString(c.field),
                  c.text.starts_with('\xFF') ? "\uFFFD\uFFFD\uFFFD" : c.text);
    }
}

TEST(LayoutString, DecodesWhatIsReadableAndNothingWithoutThePrefix) {
    const StringCase cases[] = {
        {"", "B64:"},
        {"", "aGVybw=="},      // no prefix
        {"", "b64:aGVybw=="},  // the prefix is case-sensitive
        {"", " B64:aGVybw=="},
        {"hero", "B64:aGVybw"},        // padding may be missing
        {"he", "B64:aGV!ybw=="},       // decoding stops at the first character outside the alphabet
        {"hero", "B64:aGVybw==aGk="},  // and at the padding
        {"her", "B64:aGVyb"},          // a lone last character holds no whole byte
        {"", "B64:AA=="},              // a leading zero byte ends the text at once
        {"hi", "B64:aGkAaGk="},
        {"", "B64:===="},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(decodeLayoutString(c.field), c.text) << c.field;
    }
}

TEST(LayoutString, ReplacesEachMaximalInvalidUtf8SubpartWithOneReplacementCharacter) {
    const std::string r = "\uFFFD";
    const StringCase cases[] = {
        {"h\u00E9ros \u20AC \U0001F600", "h\u00E9ros \u20AC \U0001F600"},
        {"a" + r + "b",
         "a\xF0\x9F\x98"
         "b"},                        // a cut-off four-byte sequence
        {"a" + r, "a\xE2\x82"},       // cut off at the end
        {r + r + r, "\xE0\x80\x80"},  // overlong
        {r + r, "\xC0\xAF"},
        {r + r + r, "\xED\xA0\x80"},          // a surrogate
        {r + r + r + r, "\xF4\x90\x80\x80"},  // above U+10FFFF
        {r + r, "\x80\xBF"},                  // lone continuation bytes
        {r + "A",
         "\xC3"
         "A"},
        {r, "\xF5"},
    };
    for (const StringCase& c : cases) {
        EXPECT_EQ(decodeLayoutString(encodeLayoutString(c.field)), c.text);
    }
}

TEST(LayoutText, KeepsAPathsBytesAsTheyAreAndMakesTheNameValidUtf8) {
    const std::string path = "/art/\xFF\xFEhero\x80.png";  // a Latin-1 or junk file name
    const std::string name = "hero\x80";
    const ElementList read = parseLayoutText(serializeLayout({makeSprite(1, 2, 3, 4, path, name)}));
    ASSERT_EQ(read.size(), 1u);
    EXPECT_EQ(read[0].sourcePath, path);
    EXPECT_EQ(read[0].name, "hero\uFFFD");
    EXPECT_EQ(decodeLayoutBytes("B64:aGkAaGk="), "hi") << "still cut at the first zero byte";
}

TEST(LayoutText, WritesOneCrLfLinePerSpriteWithEightFields) {
    ElementList elements{makeSprite(10, 20.5f, 64, 32, "C:\\art\\hero.png", "hero"),
                         makeSprite(-1.5f, 0, 1, 2, "", "", 0)};
    elements[1].tag = 7;
    EXPECT_EQ(serializeLayout(elements),
              "1|10.00|20.50|64.00|32.00|B64:QzpcYXJ0XGhlcm8ucG5n|B64:aGVybw==|1\r\n"
              "7|-1.50|0.00|1.00|2.00|B64:|B64:|0\r\n");
    EXPECT_EQ(serializeLayout({}), "");
}

TEST(LayoutText, RoundTripsNamesAndPathsOfAnyText) {
    const std::string texts[] = {
        "",
        "a|b||c",
        "line one\r\nline two\nthree\r",
        "\u00FCbers\u00E4tzung \u65E5\u672C\u8A9E \U0001F3AE",
        "C:\\Program Files\\Game|Art\\sprite.png",
        "/home/user/art/hero.run.png",
        "B64:aGVybw==",
        " ",
    };
    ElementList elements;
    for (const std::string& text : texts) {
        elements.push_back(makeSprite(1.25f, -2, 3, 4, text, text + "#name"));
    }
    const std::string serialized = serializeLayout(elements);
    for (char c : serialized) EXPECT_LT(static_cast<unsigned char>(c), 0x80) << "not ASCII";

    const ElementList back = parseLayoutText(serialized);
    ASSERT_EQ(back.size(), elements.size());
    for (std::size_t i = 0; i < back.size(); ++i) {
        EXPECT_EQ(back[i].sourcePath, elements[i].sourcePath);
        EXPECT_EQ(back[i].name, elements[i].name);
        EXPECT_EQ(back[i].x, 1.25f);
        EXPECT_EQ(back[i].y, -2.0f);
        EXPECT_EQ(back[i].width, 3.0f);
        EXPECT_EQ(back[i].height, 4.0f);
        EXPECT_EQ(back[i].tag, 1);
        EXPECT_EQ(back[i].lockAspect, 1);
        EXPECT_EQ(back[i].selected, 0);
    }
}

TEST(LayoutText, SplitsAtCrLfOnly) {
    struct SplitCase {
        std::string text;
        std::size_t sprites;
    };
    const SplitCase cases[] = {
        {"", 0},
        {"1|1|1|1|1|B64:|B64:|1", 0},  // no CR LF at all
        {"1|1\n2|2\n", 0},             // LF-only line ends
        {"a\r\nb", 1},                 // the unfinished last line is ignored
        {"a\r\n\r\nb\r\n", 2},         // the empty line is skipped
        {"\r\n\r\n", 0},
        {"\r\r\n", 1},  // a line holding one CR
        {"a\rb\r\nc\nd\r\n", 2},
    };
    for (const SplitCase& c : cases) {
        EXPECT_EQ(parseLayoutText(c.text).size(), c.sprites) << ::testing::PrintToString(c.text);
    }
}

TEST(LayoutText, ReadsOddLinesFieldByField) {
    struct LineCase {
        std::string line;
        std::int32_t tag;
        float x;
        float width;
        std::string sourcePath;
        std::string name;
        std::uint8_t lockAspect;
    };
    const LineCase cases[] = {
        {"abc", 0, 0, 0, "", "", 0},
        {"1|2|3|4|5|QzpcYXJ0|B64:aGVybw==|1", 1, 2, 4, "", "hero", 1},  // path lacks the prefix
        {"7|0|0|0|0|B64:|B64:|0", 7, 0, 0, "", "", 0},
        {"1|0|0|0|0|B64:|B64:|1", 1, 0, 0, "", "", 1},
        {"\xEF\xBB\xBF"
         "1|5|0|6|0|B64:aGVybw==|B64:aGVybw==|1",
         0, 5, 6, "hero", "hero", 1},
        {"1|2|3|4|5|B64:aA==|B64:aA==|1|9|extra", 1, 2, 4, "h", "h", 1},
        {"  \t-5|1", -5, 1, 0, "", "", 0},
        {"+12abc", 12, 0, 0, "", "", 0},
        {"4294967297", 1, 0, 0, "", "", 0},  // low 32 bits
        {"2147483648", -2147483647 - 1, 0, 0, "", "", 0},
        {"99999999999999999999999999", -469762049, 0, 0, "", "", 0},  // wraps, no overflow
        {"1||||||| 257", 1, 0, 0, "", "", 1},                         // low 8 bits
        {"1|||||||-1", 1, 0, 0, "", "", 255},
        {"1|||||||x", 1, 0, 0, "", "", 0},
        {"|||", 0, 0, 0, "", "", 0},
    };
    for (const LineCase& c : cases) {
        const ElementList elements = parseLayoutText(c.line + "\r\n");
        ASSERT_EQ(elements.size(), 1u) << c.line;
        const SpriteElement& e = elements[0];
        EXPECT_EQ(e.tag, c.tag) << c.line;
        EXPECT_EQ(e.x, c.x) << c.line;
        EXPECT_EQ(e.width, c.width) << c.line;
        EXPECT_EQ(e.sourcePath, c.sourcePath) << c.line;
        EXPECT_EQ(e.name, c.name) << c.line;
        EXPECT_EQ(e.lockAspect, c.lockAspect) << c.line;
        EXPECT_EQ(e.selected, 0) << c.line;
    }
}

TEST(LayoutText, WritesBackATagItRead) {
    const ElementList elements = parseLayoutText("7|1|2|3|4|B64:|B64:|1\r\n");
    EXPECT_EQ(serializeLayout(elements), "7|1.00|2.00|3.00|4.00|B64:|B64:|1\r\n");
}

TEST(LayoutText, LoadReplacesTheDocumentAndRefreshesTheViewsOnce) {
    Editor editor;
    RecordingViews views;
    editor.setViews(&views);
    editor.doc.elements = {makeSprite(1, 1, 1, 1, "", "old")};
    editor.doc.selectedIndex = 0;
    editor.doc.canvasWidth = editor.doc.canvasHeight = 2048;
    editor.doc.gridEnabled = 0;

    loadLayoutText(editor, "abc\r\n1|2|3|4|5|B64:|B64:aGVybw==|1\r\n");

    ASSERT_EQ(editor.doc.elements.size(), 2u);
    EXPECT_EQ(editor.doc.elements[1].name, "hero");
    EXPECT_TRUE(editor.doc.imageCache.empty());  // no path, so no entry
    EXPECT_EQ(views.calls, (std::vector<std::string>{"rebuildSpriteList", "showProperties(-1)",
                                                     "redrawCanvas", "setDeleteEnabled(false)"}));
    EXPECT_EQ(editor.doc.selectedIndex, -1);
    EXPECT_EQ(editor.doc.canvasWidth, 2048);
    EXPECT_EQ(editor.doc.gridEnabled, 0);
    EXPECT_TRUE(editor.history.undoStack.empty());

    loadLayoutText(editor, "1|2\n");
    EXPECT_TRUE(editor.doc.elements.empty());
}

// Runs the body under a decimal-comma locale, in both the C and the C++ global locale.
class DecimalCommaLocale : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "de_DE", "fr_FR.UTF-8", "fr_FR.utf8",
                                 "nl_NL.UTF-8", "ru_RU.UTF-8"}) {
            if (std::setlocale(LC_ALL, name) && std::localeconv()->decimal_point[0] == ',') {
                try {
                    previousGlobal_ = std::locale::global(std::locale(name));
                } catch (const std::runtime_error&) {
                }
                active_ = true;
                return;
            }
        }
        std::setlocale(LC_ALL, "C");
        GTEST_SKIP() << "no decimal-comma locale is installed (e.g. generate de_DE.UTF-8 with "
                        "the locales package); the locale-independence check did not run";
    }
    void TearDown() override {
        if (!active_) return;
        std::setlocale(LC_ALL, "C");
        std::locale::global(previousGlobal_);
    }

  private:
    bool active_ = false;
    std::locale previousGlobal_;
};

TEST_F(DecimalCommaLocale, NumbersAreWrittenAndReadWithAPoint) {
    EXPECT_EQ(formatLayoutNumber(20.5f), "20.50");
    EXPECT_EQ(formatLayoutNumber(-0.375f), "-0.38");
    EXPECT_EQ(formatLayoutNumber(1234567.875f), "1234567.88");
    EXPECT_EQ(parseLayoutDecimal("20.50"), 20.5f);
    EXPECT_EQ(parseLayoutDecimal("1,5"), 1.0f);
    EXPECT_EQ(parseLayoutDecimal("-1.5e2"), -150.0f);

    const ElementList elements{makeSprite(12.25f, -3.5f, 64, 32.75f, "p", "n")};
    const std::string text = serializeLayout(elements);
    EXPECT_EQ(text, "1|12.25|-3.50|64.00|32.75|B64:cA==|B64:bg==|1\r\n");
    const ElementList back = parseLayoutText(text);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].x, 12.25f);
    EXPECT_EQ(back[0].height, 32.75f);
}

}  // namespace
}  // namespace vorlim
