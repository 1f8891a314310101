#include "base/quoted_text.h"

#include <gtest/gtest.h>

#include "base/utf8_text.h"

// std::quoted is found too for std::string arguments, hence vorlim::quoted.
namespace vorlim {
namespace {

TEST(QuotedText, ShowsControlCharactersAsQuestionMarks) {
    EXPECT_EQ(vorlim::quoted("a.png"), "'a.png'");
    EXPECT_EQ(vorlim::quoted("a\nb\x1B[2J\x7F\xC2\x9B"),
              "'a?b?[2J?"
              "?'");
    EXPECT_EQ(vorlim::quoted("h\u00e9ros"), "'h\u00e9ros'");
}

TEST(QuotedText, ShortensALongTextInTheMiddleBetweenCharacters) {
    const std::string exact(kShownTextBytes, 'a');
    EXPECT_EQ(vorlim::quoted(exact), "'" + exact + "'");

    for (const std::string unit : {"\u00e9", "\u20ac", "\U0001F600"}) {  // 2, 3 and 4 bytes
        std::string text = "start";
        while (text.size() < 1000) text += unit;
        text += "end";
        const std::string shown = vorlim::quoted(text);
        EXPECT_LE(shown.size(), kShownTextBytes + 5) << unit;
        EXPECT_TRUE(shown.starts_with("'start")) << unit;
        EXPECT_TRUE(shown.ends_with("end'")) << unit;
        EXPECT_NE(shown.find("..."), std::string::npos) << unit;
        EXPECT_EQ(sanitizeUtf8(shown), shown) << "a character was cut: " << unit;
    }
}

}  // namespace
}  // namespace vorlim
