// vorlim-pack under a full disk or an unwritable folder: exit status 1, a message naming the
// file, no half-written file, and whatever was there before left as it was.
#include <gtest/gtest.h>

#include <sstream>

#include "cli/cli.h"
#include "document/layout_files.h"
#include "document/layout_text.h"
#include "image/image.h"
#include "image/png/png_writer.h"
#include "io/file_write_faults.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

const std::string kImage = std::string(VORLIM_CORPORA_DIR) + "/png/pngsuite/basn2c08.png";

class CliFailingWrites : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string layout = dir.file("in.layout");
    std::string sheet = dir.file("sheet.png");
    std::string xml = dir.file("sheet.xml");
    std::string packedLayout = dir.file("packed.layout");
    std::string err;

    void SetUp() override {
        test::writeFileText(layout, serializeLayout({{1, 0, 0, 32, 32, kImage, "a", 0, 0}}));
        for (const std::string& earlier : {sheet, xml, packedLayout})
            test::writeFileText(earlier, "earlier " + earlier);
    }

    int run(const std::vector<std::string>& args) {
        std::ostringstream out, errors;
        const int status = cli::runCli(args, out, errors, false);
        err = errors.str();
        return status;
    }
    int runExport() { return run({"export", layout, "-o", dir.file("sheet")}); }
    int runPack() {
        return run({"pack", "--layout", packedLayout, "-o", dir.file("sheet"), kImage});
    }

    void expectEarlierFilesKept(const std::vector<std::string>& paths) {
        for (const std::string& path : paths)
            EXPECT_EQ(test::readFileText(path), "earlier " + path) << path;
        const std::vector<std::string> expected{"in.layout", "packed.layout", "sheet.png",
                                                "sheet.xml"};
        EXPECT_EQ(dir.entries(), expected) << "a temporary file was left behind";
    }
};

TEST_F(CliFailingWrites, AFullDiskAtTheSpritesheetKeepsBothEarlierFiles) {
    ScopedFileWriteFault diskFull(FileWriteStep::Write, 1, ENOSPC);
    EXPECT_EQ(runExport(), cli::kExitFailure);
    EXPECT_TRUE(diskFull.fired());
    EXPECT_NE(err.find("could not write the spritesheet '" + sheet +
                       "': No space left on device; no file was replaced"),
              std::string::npos)
        << err;
    expectEarlierFilesKept({sheet, xml, packedLayout});
}

TEST_F(CliFailingWrites, AFullDiskAtTheXmlKeepsBothEarlierFiles) {
    int writes = 0;
    {
        ScopedFileWriteFault counter(FileWriteStep::Write, 1 << 30);
        ASSERT_EQ(runExport(), cli::kExitSuccess) << err;
        writes = counter.calls(FileWriteStep::Write);
    }
    SetUp();
    // The XML is the last file written.
    ScopedFileWriteFault diskFull(FileWriteStep::Write, writes, ENOSPC);
    EXPECT_EQ(runExport(), cli::kExitFailure);
    EXPECT_TRUE(diskFull.fired());
    EXPECT_NE(err.find("could not write the atlas XML '" + xml + "': No space left on device"),
              std::string::npos)
        << err;
    expectEarlierFilesKept({sheet, xml, packedLayout});
}

TEST_F(CliFailingWrites, PackFailingAtEachOutputNamesItWithTheReasonAndKeepsAllEarlierOnes) {
    struct Case {
        FileWriteStep step;
        int nth;
        int error;
        std::string path;
        std::string message;
        std::string reason;
    };
    // Files are created in this order: the spritesheet, its XML, the layout.
    const Case cases[] = {
        {FileWriteStep::Create, 1, ENOSPC, sheet, "spritesheet", "No space left on device"},
        {FileWriteStep::Rename, 2, EIO, xml, "atlas XML", "Input/output error"},
        {FileWriteStep::Create, 3, EDQUOT, packedLayout, "layout", "Disk quota exceeded"},
        {FileWriteStep::Sync, 3, EIO, packedLayout, "layout", "Input/output error"},
        {FileWriteStep::Rename, 3, EXDEV, packedLayout, "layout", "Invalid cross-device link"},
    };
    for (const Case& c : cases) {
        SetUp();
        ScopedFileWriteFault fault(c.step, c.nth, c.error);
        EXPECT_EQ(runPack(), cli::kExitFailure) << c.path;
        EXPECT_TRUE(fault.fired()) << c.path;
        EXPECT_NE(err.find("could not write the " + c.message + " '" + c.path + "': " + c.reason),
                  std::string::npos)
            << err;
        expectEarlierFilesKept({sheet, xml, packedLayout});
    }
}

TEST_F(CliFailingWrites, AFullDiskAtTheLastSheetKeepsEverySheetOfTheEarlierRun) {
    const std::string big = dir.file("big.png");
    const std::string big2 = dir.file("big2.png");
    for (const std::string& path : {big, big2}) {
        ASSERT_TRUE(writePngFile(*Image::create(300, 300), path));
    }
    const std::vector<std::string> args = {"pack", "--size",      "auto", "--max-size",
                                           "512",  "--multipack", "-o",   dir.file("sheet"),
                                           big,    big2};
    int writes = 0;
    {
        ScopedFileWriteFault counter(FileWriteStep::Write, 1 << 30);
        ASSERT_EQ(run(args), cli::kExitSuccess) << err;
        writes = counter.calls(FileWriteStep::Write);
    }
    ASSERT_TRUE(std::filesystem::exists(dir.file("sheet-1.png"))) << "two sheets";
    const std::vector<std::string> sheets = {sheet, xml, dir.file("sheet-1.png"),
                                             dir.file("sheet-1.xml")};
    for (const std::string& path : sheets) test::writeFileText(path, "earlier " + path);
    ScopedFileWriteFault diskFull(FileWriteStep::Write, writes, ENOSPC);  // the last XML
    EXPECT_EQ(run(args), cli::kExitFailure);
    EXPECT_TRUE(diskFull.fired());
    EXPECT_NE(err.find("could not write the atlas XML '" + dir.file("sheet-1.xml") +
                       "': No space left on device"),
              std::string::npos)
        << err;
    for (const std::string& path : sheets) {
        EXPECT_EQ(test::readFileText(path), "earlier " + path) << path;
    }
}

TEST_F(CliFailingWrites, ADataFileThatCannotBeWrittenKeepsThePngAndTheOtherDataFiles) {
    const std::string json = dir.file("sheet.json");
    test::writeFileText(json, "earlier " + json);
    ScopedFileWriteFault diskFull(FileWriteStep::Create, 3, EDQUOT);  // PNG, XML, then JSON
    EXPECT_EQ(run({"export", layout, "--format", "starling", "--format", "json-hash", "-o",
                   dir.file("sheet")}),
              cli::kExitFailure);
    EXPECT_TRUE(diskFull.fired());
    EXPECT_NE(err.find("could not write the atlas data '" + json +
                       "': Disk quota exceeded; no file was replaced"),
              std::string::npos)
        << err;
    for (const std::string& path : {sheet, xml, json}) {
        EXPECT_EQ(test::readFileText(path), "earlier " + path) << path;
    }
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.layout", "packed.layout", "sheet.json",
                                                       "sheet.png", "sheet.xml"}));
}

TEST_F(CliFailingWrites, AFolderThatCannotBeWrittenIn) {
    // A regular file where the folder should be fails for every user, root included.
    const std::string notAFolder = dir.file("in.layout") + "/sheet";
    EXPECT_EQ(run({"export", layout, "-o", notAFolder}), cli::kExitFailure);
    EXPECT_NE(err.find(notAFolder + ".png"), std::string::npos) << err;
    EXPECT_EQ(run({"pack", "--layout", notAFolder + ".layout", "-o", dir.file("sheet"), kImage}),
              cli::kExitFailure);
    EXPECT_NE(err.find(notAFolder + ".layout"), std::string::npos) << err;
    EXPECT_EQ(test::readFileText(packedLayout), "earlier " + packedLayout);
}

}  // namespace
}  // namespace vorlim
