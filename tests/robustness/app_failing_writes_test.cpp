// The editor's messages when a save or an export meets a full disk, and Open of paths that are
// no file to read; an earlier file of the same name is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app_fixture.h"
#include "io/file_write_faults.h"
#include "support/test_files.h"

namespace vorlim::testing {
namespace {

class AppFailingWrites : public AppTest {
  protected:
    void SetUp() override {
        AppTest::SetUp();
        addFiles({writePng("a.png", 10, 10)});
        fake.messages.clear();
    }

    void expectOnlyMessage(const std::string& title, const std::string& text) {
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].title, title);
        EXPECT_EQ(fake.messages[0].text, text);
    }

    std::vector<std::string> folderEntries() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AppFailingWrites, SaveLayoutOnAFullDiskKeepsTheEarlierFile) {
    const std::string earlier = writeBytes("level.layout", "earlier");
    ScopedFileWriteFault diskFull(FileWriteStep::Write, 1, ENOSPC);
    fake.saveAnswers.push_back(earlier);
    send(FakePlatform::menu(kCommandSaveLayout));
    EXPECT_TRUE(diskFull.fired());
    expectOnlyMessage("Error", "Could not create the file.");
    EXPECT_EQ(test::readFileText(earlier), "earlier");
    EXPECT_EQ(folderEntries(), (std::vector<std::string>{"a.png", "level.layout"}));
}

TEST_F(AppFailingWrites, ExportOnAFullDiskKeepsTheEarlierFiles) {
    const std::string png = writeBytes("sheet.png", "earlier png");
    const std::string xml = writeBytes("sheet.xml", "earlier xml");
    const std::vector<std::string> files{"a.png", "sheet.png", "sheet.xml"};
    {
        ScopedFileWriteFault diskFull(FileWriteStep::Write, 1, ENOSPC);
        fake.saveAnswers.push_back(png);
        send(FakePlatform::menu(kCommandExport));
        EXPECT_TRUE(diskFull.fired());
        expectOnlyMessage("CRITICAL ERROR", "Failed to save the PNG spritesheet!");
        EXPECT_EQ(test::readFileText(png), "earlier png");
        EXPECT_EQ(test::readFileText(xml), "earlier xml");
        EXPECT_EQ(folderEntries(), files);
    }
    fake.messages.clear();
    {
        // The XML, written last, meets the full disk: the PNG is not replaced either.
        ScopedFileWriteFault diskFull(FileWriteStep::Create, 2, ENOSPC);
        fake.saveAnswers.push_back(png);
        send(FakePlatform::menu(kCommandExport));
        EXPECT_TRUE(diskFull.fired());
        expectOnlyMessage("Error", "Could not create the XML file at:\r\n" + xml);
        EXPECT_EQ(test::readFileText(png), "earlier png");
        EXPECT_EQ(test::readFileText(xml), "earlier xml");
        EXPECT_EQ(folderEntries(), files);
    }
}

TEST_F(AppFailingWrites, SaveAndExportWriteThroughSymlinksAndKeepTheFilesMode) {
    std::filesystem::create_directory(dir / "real");
    struct Target {
        std::string chosen;  // a symlink, in the folder the dialog shows
        std::string real;
    };
    const Target targets[] = {{pathOf("level.layout"), pathOf("real/level.layout")},
                              {pathOf("sheet.png"), pathOf("real/sheet.png")},
                              {pathOf("sheet.xml"), pathOf("real/sheet.xml")}};
    for (const Target& t : targets) {
        writeBytes("real/" + std::filesystem::path(t.real).filename().string(), "earlier");
        ASSERT_EQ(chmod(t.real.c_str(), 0600), 0);
        std::filesystem::create_symlink(t.real, t.chosen);
    }
    fake.saveAnswers.push_back(targets[0].chosen);
    send(FakePlatform::menu(kCommandSaveLayout));
    fake.saveAnswers.push_back(targets[1].chosen);
    send(FakePlatform::menu(kCommandExport));
    expectOnlyMessage("Success", "Spritesheet and XML data have been exported successfully!");
    for (const Target& t : targets) {
        EXPECT_TRUE(std::filesystem::is_symlink(t.chosen)) << t.chosen;
        EXPECT_NE(test::readFileText(t.real), "earlier") << t.real;
        struct stat info {};
        ASSERT_EQ(stat(t.real.c_str(), &info), 0);
        EXPECT_EQ(info.st_mode & 0777, 0600u) << t.real;
    }
    EXPECT_EQ(test::TempDir::entriesOf(dir / "real"),
              (std::vector<std::string>{"level.layout", "sheet.png", "sheet.xml"}));
}

TEST_F(AppFailingWrites, OpenOfAFifoOrAVanishedFileShowsNothingAndChangesNothing) {
    const std::string fifo = pathOf("pipe.layout");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const std::string vanished = writeBytes("gone.layout", "1|0|0|1|1|B64:|B64:|0\r\n");
    std::filesystem::remove(vanished);
    for (const std::string& path : {fifo, vanished}) {
        fake.openAnswers.push_back(path);
        send(FakePlatform::menu(kCommandOpen));
        EXPECT_TRUE(fake.messages.empty()) << path;
        EXPECT_EQ(doc().elements.size(), 1u) << path;
    }
}

}  // namespace
}  // namespace vorlim::testing
