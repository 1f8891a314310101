#include "io/folder_scan.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

bool endsWithPng(std::string_view name) {
    return name.ends_with(".png");
}

class FolderScanTest : public ::testing::Test {
  protected:
    void file(const std::string& relative) {
        const fs::path path = dir_.path() / relative;
        fs::create_directories(path.parent_path());
        test::writeFileText(path, "x");
    }
    // The files' paths below `root`, the folder scanned (the test's own when empty).
    std::vector<std::string> relatives(const FolderScan& scan, fs::path root = {}) const {
        if (root.empty()) root = dir_.path();
        std::vector<std::string> names;
        for (const FolderEntry& e : scan.files) {
            EXPECT_EQ(fs::path(e.path), root / e.relative);
            names.push_back(e.relative);
        }
        return names;
    }
    FolderScan scan(FolderFilter filter = {}) const {
        return scanFolder(dir_.path().string(), filter);
    }

    test::TempDir dir_;
};

TEST_F(FolderScanTest, ListsEveryFileBelowInNaturalOrderWithoutHiddenOnes) {
    for (const char* f : {"walk10.png", "walk2.png", "walk1.png", "ui/b/ok.png", "ui/a.png",
                          ".hidden.png", ".git/x.png", "notes.txt"}) {
        file(f);
    }
    const FolderScan all = scan();
    EXPECT_EQ(relatives(all), (std::vector<std::string>{"notes.txt", "ui/a.png", "ui/b/ok.png",
                                                        "walk1.png", "walk2.png", "walk10.png"}));
    EXPECT_TRUE(all.unreadable.empty());
    EXPECT_EQ(all.folders.size(), 3u);  // the folder, ui and ui/b, not .git
    EXPECT_FALSE(all.tooMany);
}

struct FilterCase {
    const char* name;
    std::vector<std::string> include;
    std::vector<std::string> exclude;
    std::vector<std::string> kept;
};

class FolderScanFilter : public FolderScanTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(FolderScanFilter, KeepsWhatThePatternsAndTheNameTestKeep) {
    for (const char* f :
         {"hero.png", "hero.jpg", "ui/ok.png", "ui/drafts/draft.png", "fx/spark.png"}) {
        file(f);
    }
    const FilterCase& c = GetParam();
    EXPECT_EQ(relatives(scan({c.include, c.exclude, endsWithPng})), c.kept);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FolderScanFilter,
    ::testing::Values(
        FilterCase{"NoPatternsEveryImage",
                   {},
                   {},
                   {"fx/spark.png", "hero.png", "ui/drafts/draft.png", "ui/ok.png"}},
        FilterCase{"IncludeAFolder", {"ui/**"}, {}, {"ui/drafts/draft.png", "ui/ok.png"}},
        FilterCase{"ExcludeWinsOverInclude", {"ui/**"}, {"**/drafts/*"}, {"ui/ok.png"}},
        FilterCase{
            "ExcludeByName", {}, {"hero*"}, {"fx/spark.png", "ui/drafts/draft.png", "ui/ok.png"}},
        FilterCase{"SeveralIncludes", {"fx/*", "hero.*"}, {}, {"fx/spark.png", "hero.png"}},
        FilterCase{"IncludeMatchingNothing", {"*.gif"}, {}, {}}),
    [](const ::testing::TestParamInfo<FilterCase>& param) {
        return std::string(param.param.name);
    });

TEST_F(FolderScanTest, FollowsLinksButReadsNoFolderTwice) {
    file("art/a.png");
    file("other/b.png");
    fs::create_directory_symlink(dir_.path() / "other", dir_.path() / "art" / "linked");
    fs::create_directory_symlink(dir_.path() / "art", dir_.path() / "art" / "loop");
    fs::create_symlink(dir_.path() / "other" / "b.png", dir_.path() / "art" / "c.png");
    const FolderScan found = scanFolder((dir_.path() / "art").string(), {});
    EXPECT_EQ(relatives(found, dir_.path() / "art"),
              (std::vector<std::string>{"a.png", "c.png", "linked/b.png"}));
    EXPECT_EQ(found.folders.size(), 2u);
    EXPECT_TRUE(found.unreadable.empty());
}

TEST_F(FolderScanTest, AFolderLinkedTwiceIsListedOnce) {
    file("shared/s.png");
    fs::create_directory_symlink(dir_.path() / "shared", dir_.path() / "one");
    fs::create_directory_symlink(dir_.path() / "shared", dir_.path() / "two");
    std::vector<std::string> shown = relatives(scan());
    EXPECT_EQ(shown.size(), 1u) << "a file reached through three names";
}

TEST_F(FolderScanTest, NamesALinkToNothingAndGoesOn) {
    file("a.png");
    fs::create_symlink(dir_.path() / "gone.png", dir_.path() / "broken.png");
    const FolderScan found = scan();
    EXPECT_EQ(relatives(found), std::vector<std::string>{"a.png"});
    EXPECT_EQ(found.unreadable, std::vector<std::string>{(dir_.path() / "broken.png").string()});
}

TEST_F(FolderScanTest, NamesAFolderItCannotReadAndGoesOn) {
    if (::geteuid() == 0) GTEST_SKIP() << "permissions do not hold for root";
    file("a.png");
    file("locked/b.png");
    fs::permissions(dir_.path() / "locked", fs::perms::none);
    const FolderScan found = scan();
    fs::permissions(dir_.path() / "locked", fs::perms::owner_all);
    EXPECT_EQ(relatives(found), std::vector<std::string>{"a.png"});
    EXPECT_EQ(found.unreadable, std::vector<std::string>{(dir_.path() / "locked").string()});
}

TEST_F(FolderScanTest, AMissingOrPlainFileFolderIsUnreadable) {
    file("a.png");
    for (const fs::path& path : {dir_.path() / "missing", dir_.path() / "a.png"}) {
        const FolderScan found = scanFolder(path.string(), {});
        EXPECT_TRUE(found.files.empty());
        EXPECT_EQ(found.unreadable, std::vector<std::string>{path.string()});
    }
}

}  // namespace
}  // namespace vorlim
