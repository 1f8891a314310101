// The editor's messages when a save or an export meets a full disk, and Open of paths that are
// no file to read; an earlier file of the same name is left as it was.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "app_fixture.h"
#include "document/io/file_write_faults.h"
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
