#include <gtest/gtest.h>

#include <string>

#include "support/engine_readers.h"
#include "support/run_command.h"
#include "support/test_files.h"

namespace vorlim::test {
namespace {

// The man page made from `markdown`, or the converter's exit status when it failed.
struct Converted {
    int status = -1;
    std::string roff;
};

Converted convert(const std::string& markdown) {
    TempDir scratch;
    writeFileText(scratch.file("page.md"), markdown);
    const CommandRun run = runCommand(shellQuoted(VORLIM_MARKDOWN_TO_MAN) + " " +
                                      shellQuoted(scratch.file("page.md")) + " " +
                                      shellQuoted(scratch.file("page.7")) + " 7 'tool 1.0' 2>&1");
    return {run.status, readFileText(scratch.file("page.7"))};
}

struct Case {
    const char* name;
    const char* markdown;  // after the title line
    const char* roff;      // what the man page must hold for it
};

const Case kCases[] = {
    {"TitleAndName", "",
     ".TH TOOL 7 \"\" \"tool 1.0\" \"User Commands\"\n.nh\n.ad l\n"
     ".SH NAME\ntool \\- does things\n"},
    {"Heading", "## Options of `pack`\n", ".SH OPTIONS OF PACK\n"},
    {"Subheading", "### export\n", ".SS export\n"},
    {"CodeIsBoldAndMayCrossLines", "Give `--x\nvalue` here.\n",
     ".PP\nGive \\fB\\-\\-x\nvalue\\fR here.\n"},
    {"LinkIsItsText", "See [the formats](formats.md).\n", "See the formats.\n"},
    {"LineStartingWithADotIsNoRequest", "Text\n.hidden and 'quoted\n'x\n",
     "Text\n\\&.hidden and 'quoted\n\\&'x\n"},
    {"CharactersOutsideAsciiAreEscapes", "1×1, 90°, caf\xEF\xBF\xBD\n",
     "1\\[u00D7]1, 90\\[u00B0], caf\\[uFFFD]\n"},
    {"BackslashesAndEscapes", "Ctrl+\\\\ and \\* and x\\y\n", "Ctrl+\\e and * and x\\ey\n"},
    {"FencedCodeIsKeptAsItIs", "```\n.x -y `z`\n```\n",
     ".PP\n.RS 4\n.nf\n\\&.x \\-y `z`\n.fi\n.RE\n"},
    {"ListItemsWithTheirLines", "- one\n  two\n- three\n",
     ".IP \\(bu 2\none\ntwo\n.IP \\(bu 2\nthree\n"},
    {"TableRowsAreTaggedParagraphs",
     "| option | meaning |\n|---|---|\n| `--a rows\\|max` | first |\n| `-b` | second |\n",
     ".TP\n\\fB\\-\\-a rows|max\\fR\nfirst\n.TP\n\\fB\\-b\\fR\nsecond\n"},
    {"WiderTablesNameTheirColumns",
     "| FORMAT | file | read by |\n|---|---|---|\n| `s` | `.xml` | Starling |\n",
     ".TP\n\\fBs\\fR\nfile: \\fB.xml\\fR\n.br\nread by: Starling\n"},
    {"ATableEndsWithItsLastRow",
     "| a | b |\n|---|---|\n| x | y |\n\n| c | d |\n|---|---|\n| z | w |\n",
     ".TP\nx\ny\n.TP\nz\nw\n"},
};

class MarkdownToMan : public testing::TestWithParam<Case> {};

TEST_P(MarkdownToMan, WritesWhatGroffShowsAsThePageSays) {
    const Case& c = GetParam();
    const Converted page = convert(std::string("# tool: does things\n") + c.markdown);
    EXPECT_EQ(page.status, 0);
    EXPECT_NE(page.roff.find(c.roff), std::string::npos) << page.roff;
}

INSTANTIATE_TEST_SUITE_P(Cases, MarkdownToMan, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& row) {
                             return std::string(row.param.name);
                         });

TEST(MarkdownToManTitle, APageWithoutNameAndSummaryIsRefused) {
    for (const char* markdown : {"", "# tool\n", "Text first\n"}) {
        const Converted page = convert(markdown);
        EXPECT_EQ(page.status, 1) << markdown;
    }
}

}  // namespace
}  // namespace vorlim::test
