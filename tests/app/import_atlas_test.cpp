#include "app/import_atlas_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "app/commands.h"
#include "app_fixture.h"
#include "cli/cli.h"

namespace vorlim::testing {
namespace {

namespace fs = std::filesystem;

class ImportAtlasTest : public AppTest {
  protected:
    // File > Import Atlas..., answering its dialog with `atlas`.
    void importFrom(const std::string& atlas) {
        int id = 0;
        for (const Command& command : commands()) {
            if (std::string(command.caption) == "&Import Atlas...") id = command.id;
        }
        ASSERT_NE(id, 0) << "no Import Atlas... in the menus";
        fake.openAnswers.push_back(atlas);
        send(FakePlatform::menu(id));
    }
    // A packed atlas of two sprites, trimmed, in `format`.
    void packAtlas(const std::string& format) {
        fs::create_directories(dir / "art");
        std::ostringstream out, err;
        ASSERT_EQ(cli::runCli({"pack", "-q", "--trim", "--format", format, "-o", pathOf("ui"),
                               writePng("art/a.png", 30, 20), writePng("art/b.png", 12, 40)},
                              out, err, false),
                  cli::kExitSuccess)
            << err.str();
    }
};

TEST_F(ImportAtlasTest, TheAtlasSpritesComeIntoTheDocumentFromAFolderBesideIt) {
    packAtlas("json-hash");
    importFrom(pathOf("ui.json"));
    EXPECT_TRUE(fake.messages.empty()) << fake.messages.front().text;
    ASSERT_EQ(app.editor().doc.elements.size(), 2u);
    EXPECT_EQ(app.editor().doc.elements[0].name, "a");
    EXPECT_EQ(app.editor().doc.elements[0].width, 30);
    EXPECT_TRUE(fs::exists(dir / "ui sprites/b.png"));

    // Again: the folder holds the sprites now, and is left alone.
    importFrom(pathOf("ui.json"));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_NE(fake.messages[0].text.find("is there already"), std::string::npos)
        << fake.messages[0].text;
    EXPECT_EQ(app.editor().doc.elements.size(), 2u);
}

TEST_F(ImportAtlasTest, AnAtlasThatCannotBeReadSaysWhyAndAddsNothing) {
    test::writeFileText(dir / "bad.json", "{\"frames\": 3}");
    importFrom(pathOf("bad.json"));
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_NE(fake.messages[0].text.find("neither an object nor a list"), std::string::npos)
        << fake.messages[0].text;
    EXPECT_TRUE(app.editor().doc.elements.empty());
}

}  // namespace
}  // namespace vorlim::testing
