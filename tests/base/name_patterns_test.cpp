#include "base/name_patterns.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlim {
namespace {

struct GlobCase {
    const char* name;
    const char* pattern;
    const char* path;
    bool matches;
};

class Glob : public ::testing::TestWithParam<GlobCase> {};

TEST_P(Glob, MatchesAsExpected) {
    const GlobCase& c = GetParam();
    EXPECT_EQ(globMatches(c.pattern, c.path), c.matches) << c.pattern << " against " << c.path;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Glob,
    ::testing::Values(
        GlobCase{"StarTakesTheExtension", "*.png", "hero.png", true},
        GlobCase{"StarRefusesAnotherExtension", "*.png", "hero.jpg", false},
        GlobCase{"NameOnlyPatternInASubfolder", "*.png", "ui/buttons/ok.png", true},
        GlobCase{"LetterCaseCounts", "*.png", "HERO.PNG", false},
        GlobCase{"QuestionMarkOneCharacter", "walk?.png", "walk1.png", true},
        GlobCase{"QuestionMarkNotTwo", "walk?.png", "walk12.png", false},
        GlobCase{"StarStaysInItsFolder", "ui/*.png", "ui/buttons/ok.png", false},
        GlobCase{"StarInItsFolder", "ui/*.png", "ui/ok.png", true},
        GlobCase{"DoubleStarCrossesFolders", "ui/**.png", "ui/buttons/ok.png", true},
        GlobCase{"DoubleStarSlashAnyFolders", "**/drafts/*", "a/b/drafts/x.png", true},
        GlobCase{"DoubleStarSlashNoFolder", "**/drafts/*", "drafts/x.png", true},
        GlobCase{"DoubleStarSlashNeedsTheName", "**/drafts/*", "a/draftsx/x.png", false},
        GlobCase{"PathPatternIsWhole", "ui/ok.png", "other/ui/ok.png", false},
        GlobCase{"EmptyPatternOnlyEmpty", "", "a.png", false},
        GlobCase{"ManyStarsEnd", "*a*a*a*a*a*a*a*a*a*a*a*b",
                 "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
        GlobCase{"StarAlone", "*", "anything.png", true}),
    [](const ::testing::TestParamInfo<GlobCase>& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vorlim
