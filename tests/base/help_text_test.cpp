// The layout of --help entries: the text column, long texts broken between words so that no line
// passes column 80, and lists of names.
#include "base/help_text.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace vorlim {
namespace {

TEST(HelpText, EntriesStartEveryLineAtTheTextColumn) {
    EXPECT_EQ(helpEntry("--pot", "both sides\npowers of two"),
              "  --pot                both sides\n"
              "                       powers of two\n");
    // An option past the column keeps one blank before its text.
    EXPECT_EQ(helpEntry("--a-very-long-option VALUE", "x"), "  --a-very-long-option VALUE x\n");
}

TEST(HelpText, LongTextsBreakBetweenWordsBeforeColumn80) {
    struct Case {
        std::string text;
        std::string wrapped;
    };
    const std::string longWord(70, 'w');
    const std::vector<Case> cases = {
        {"", ""},
        {"one two", "one two"},
        // 57 characters fit after the column; the 58th moves its word down.
        {std::string(52, 'a') + " bbbb", std::string(52, 'a') + " bbbb"},
        {std::string(52, 'a') + " bbbbb", std::string(52, 'a') + "\nbbbbb"},
        {"a " + longWord + " b", "a\n" + longWord + "\nb"},
    };
    for (const Case& c : cases) {
        const std::string wrapped = wrappedHelp(c.text);
        EXPECT_EQ(wrapped, c.wrapped) << c.text;
        std::istringstream lines(helpEntry("--x", wrapped));
        for (std::string line; std::getline(lines, line);) {
            if (line.find(longWord) == std::string::npos) {
                EXPECT_LE(line.size(), 80u) << line;
            }
        }
    }
}

TEST(HelpText, NamesAreListedWithOrBeforeTheLast) {
    struct Case {
        std::vector<std::string_view> names;
        std::string listed;
    };
    const std::vector<Case> cases = {
        {{}, ""},
        {{"rows"}, "rows"},
        {{"rows", "maxrects"}, "rows or maxrects"},
        {{"fast", "normal", "best"}, "fast, normal or best"},
    };
    for (const Case& c : cases) EXPECT_EQ(orList(c.names), c.listed);
}

}  // namespace
}  // namespace vorlim
