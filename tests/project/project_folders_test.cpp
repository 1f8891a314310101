#include "project/project_folders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "image/png/png_writer.h"
#include "project/project_file.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

class ProjectFolders : public ::testing::Test {
  protected:
    void image(const std::string& relative, int width, int height) {
        const fs::path path = art() / relative;
        fs::create_directories(path.parent_path());
        ASSERT_TRUE(writePngFile(*Image::create(width, height), path.string()));
    }
    fs::path art() const { return dir_.path() / "art"; }
    std::string at(const std::string& relative) const { return (art() / relative).string(); }

    test::TempDir dir_;
};

TEST_F(ProjectFolders, FolderKeyRoundTripsRelativeToTheProject) {
    Project project;
    project.folders = {{at("ui"), {"*.png"}, {"**/drafts/*"}}, {at("fx"), {}, {}}};
    const auto text = projectFileText(project, dir_.path().string());
    ASSERT_TRUE(text);
    EXPECT_NE(text->find(R"("path": "art/ui")"), std::string::npos) << *text;
    EXPECT_EQ(text->find(R"("include": [])"), std::string::npos) << "empty lists are left out";
    const auto read = parseProjectText(*text, dir_.path().string());
    ASSERT_TRUE(read);
    EXPECT_EQ(read->folders, project.folders);
}

TEST_F(ProjectFolders, AProjectWithoutFoldersIsWrittenWithoutTheKey) {
    const auto text = projectFileText(Project{}, "");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("folders"), std::string::npos);
}

TEST_F(ProjectFolders, NamesSpritesByTheirPathBelowTheFolder) {
    struct Case {
        const char* relative;
        const char* name;
    };
    for (const Case& c : {Case{"ok.png", "ok"}, Case{"ui/buttons/ok.png", "ui/buttons/ok"},
                          Case{"hero.run.png", "hero.run"}, Case{"a.b/noext", "a.b/noext"}}) {
        EXPECT_EQ(folderSpriteName({at(c.relative), c.relative}), c.name) << c.relative;
    }
}

TEST_F(ProjectFolders, FollowingFindsFilesThatCameAndSpritesWhoseFileWent) {
    image("walk10.png", 4, 4);
    image("walk2.png", 4, 4);
    image("kept.png", 4, 4);
    image("skip.png", 4, 4);
    test::writeFileText(art() / "notes.txt", "not an image");
    const std::vector<ProjectFolder> folders{{art().string(), {}, {"skip*"}}};
    const std::vector<std::string> sprites{
        at("kept.png"), at("gone.png"),            // gone from the folder: removed
        at("skip.png"),                            // excluded: a sprite of its own, kept
        (dir_.path() / "elsewhere.png").string(),  // outside every folder: kept
        at(".hidden/x.png")};                      // where the folder never looks: removed
    const FolderFollowing following = followFolders(folders, sprites);
    std::vector<std::string> added;
    for (const FolderEntry& e : following.added) added.push_back(e.relative);
    EXPECT_EQ(added, (std::vector<std::string>{"walk2.png", "walk10.png"}));
    EXPECT_EQ(following.removed, std::vector<std::size_t>{1});
    EXPECT_EQ(following.watched, std::vector<std::string>{art().string()});
}

TEST_F(ProjectFolders, AFileInTwoFoldersJoinsOnce) {
    image("ui/ok.png", 2, 2);
    const FolderFollowing following =
        followFolders({{art().string(), {}, {}}, {at("ui"), {}, {}}}, {});
    ASSERT_EQ(following.added.size(), 1u);
    EXPECT_EQ(following.added[0].relative, "ui/ok.png");
}

TEST_F(ProjectFolders, ABuildTakesTheFoldersAsTheyAreNow) {
    image("a.png", 10, 6);
    image("sub/b.png", 4, 8);
    test::writeFileText(art() / "broken.png", "no picture");
    Project project;
    project.canvasSide = 512;
    project.folders = {{art().string(), {}, {}}};
    project.sprites.push_back({at("gone.png"), "gone", 300, 300, 5, 5});
    const Project built = withFolderImages(project);
    ASSERT_EQ(built.sprites.size(), 2u);
    EXPECT_EQ(built.sprites[0].name, "a");
    EXPECT_EQ(built.sprites[1].name, "sub/b");
    EXPECT_EQ(built.sprites[1].path, at("sub/b.png"));
    EXPECT_EQ(built.sprites[1].width, 4);
    EXPECT_EQ(built.sprites[1].height, 8);
    // On the canvas they are arranged in rows, tallest first, as the editor's Add does.
    EXPECT_EQ(built.sprites[1].x, 0);
    EXPECT_EQ(built.sprites[0].x, 4);
    EXPECT_EQ(built.sprites[0].y, 0);
}

TEST_F(ProjectFolders, APackedBuildKeepsThePlacesItIsGiven) {
    image("a.png", 10, 6);
    Project project;
    project.atlas.algorithm = AtlasAlgorithm::MaxRects;
    project.folders = {{art().string(), {}, {}}};
    project.sprites.push_back({(dir_.path() / "own.png").string(), "own", 7, 9, 5, 5});
    const Project built = withFolderImages(project);
    ASSERT_EQ(built.sprites.size(), 2u);
    EXPECT_EQ(built.sprites[0].x, 7);
    EXPECT_EQ(built.sprites[0].y, 9);
}

// The command line's build lists the folder anew each time: a file added joins the sheet.
TEST_F(ProjectFolders, EachBuildListsTheFolderAnew) {
    image("a.png", 10, 6);
    const std::string projectPath = (dir_.path() / "game.vorlim").string();
    test::writeFileText(projectPath, R"({"version": 1, "folders": [{"path": "art"}]})");
    const auto build = [&] {
        std::ostringstream out, err;
        EXPECT_EQ(cli::runCli({"build", projectPath}, out, err, false), cli::kExitSuccess)
            << err.str();
        return test::readFileText(dir_.path() / "game.xml");
    };
    const std::string first = build();
    EXPECT_NE(first.find(R"(name="a")"), std::string::npos) << first;
    EXPECT_EQ(first.find(R"(name="sub/b")"), std::string::npos);
    image("sub/b.png", 4, 8);
    const std::string second = build();
    EXPECT_NE(second.find(R"(name="a")"), std::string::npos) << second;
    EXPECT_NE(second.find(R"(name="sub/b")"), std::string::npos) << second;
}

}  // namespace
}  // namespace vorlim
