#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>
#include "support/test_files.h"

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "io/file_write.h"
#include "io/file_write_faults.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

class FileWriteTest : public ::testing::Test {
  protected:
    static std::string contentOf(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }
    std::vector<std::string> namesInFolder() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder_))
            names.push_back(entry.path().filename().string());
        return names;
    }
    fs::path target() const { return folder_ / "layout.layout"; }

    test::TempDir tmp_;
    fs::path folder_ = tmp_.path();
};

// Large enough to need several writes through the sink's buffer.
std::string bigContent() {
    std::string text;
    for (int i = 0; text.size() < 900 * 1024; ++i) text += "line " + std::to_string(i) + "\r\n";
    return text;
}

TEST_F(FileWriteTest, WritesANewFileWithNormalPermissions) {
    const mode_t old = umask(022);
    const bool ok =
        static_cast<bool>(writeFileAtomically(target().string(), std::string_view("a|b\r\n")));
    umask(old);
    ASSERT_TRUE(ok);
    EXPECT_EQ(contentOf(target()), "a|b\r\n");
    struct stat info {};
    ASSERT_EQ(stat(target().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0644u);
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"layout.layout"});
}

TEST_F(FileWriteTest, ReplacesAnExistingFileAndWritesEmptyFiles) {
    ASSERT_TRUE(writeFileAtomically(target().string(), std::string_view("old")));
    ASSERT_TRUE(writeFileAtomically(target().string(), bigContent()));
    EXPECT_EQ(contentOf(target()), bigContent());
    ASSERT_TRUE(writeFileAtomically(target().string(), std::string_view()));
    EXPECT_EQ(fs::file_size(target()), 0u);
}

TEST_F(FileWriteTest, GathersManySmallWritesInOrder) {
    const std::string text = bigContent();
    ASSERT_TRUE(writeFileAtomically(target().string(), [&](FileSink& sink) {
        for (std::size_t at = 0; at < text.size(); at += 13) {
            if (!sink.write(text.data() + at, std::min<std::size_t>(13, text.size() - at)))
                return false;
        }
        return true;
    }));
    EXPECT_EQ(contentOf(target()), text);
}

struct FaultCase {
    FileWriteStep step;
    int nth;
    int error;
    const char* label;
};

class FileWriteFaultTest : public FileWriteTest, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(FileWriteFaultTest, AFailedStepKeepsTheOldFileAndLeavesNoTemporaryFile) {
    ASSERT_TRUE(writeFileAtomically(target().string(), std::string_view("old content")));
    const FaultCase c = GetParam();
    {
        ScopedFileWriteFault fault(c.step, c.nth, c.error);
        EXPECT_FALSE(writeFileAtomically(target().string(), bigContent()));
        EXPECT_TRUE(fault.fired());
    }
    EXPECT_EQ(contentOf(target()), "old content");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"layout.layout"});
    // The fault is gone with its scope: the next save works.
    EXPECT_TRUE(writeFileAtomically(target().string(), std::string_view("new")));
    EXPECT_EQ(contentOf(target()), "new");
}

INSTANTIATE_TEST_SUITE_P(Steps, FileWriteFaultTest,
                         ::testing::Values(FaultCase{FileWriteStep::Create, 1, ENOSPC, "Create"},
                                           FaultCase{FileWriteStep::Write, 1, ENOSPC, "FirstWrite"},
                                           FaultCase{FileWriteStep::Write, 3, ENOSPC, "ThirdWrite"},
                                           FaultCase{FileWriteStep::Write, 4, EIO, "LastWrite"},
                                           FaultCase{FileWriteStep::Sync, 1, EIO, "Sync"},
                                           FaultCase{FileWriteStep::Close, 1, EIO, "Close"},
                                           FaultCase{FileWriteStep::Rename, 1, EXDEV, "Rename"}),
                         [](const ::testing::TestParamInfo<FaultCase>& p) {
                             return p.param.label;
                         });

TEST_F(FileWriteTest, CountsStepsAndFiresOnlyAtTheChosenCall) {
    ScopedFileWriteFault fault(FileWriteStep::Write, 100, ENOSPC);
    ASSERT_TRUE(writeFileAtomically(target().string(), bigContent()));
    EXPECT_FALSE(fault.fired());
    EXPECT_EQ(fault.calls(FileWriteStep::Write), 4);  // 900 KiB through a 256 KiB buffer
    EXPECT_EQ(fault.calls(FileWriteStep::Rename), 1);
    {
        ScopedFileWriteFault inner(FileWriteStep::Rename);
        EXPECT_FALSE(writeFileAtomically(target().string(), std::string_view("x")));
        EXPECT_TRUE(inner.fired());
    }
    EXPECT_EQ(fault.calls(FileWriteStep::Rename), 1) << "the inner fault counted alone";
}

TEST_F(FileWriteTest, AProducerThatFailsOrThrowsLeavesTheOldFile) {
    ASSERT_TRUE(writeFileAtomically(target().string(), std::string_view("old")));
    EXPECT_FALSE(writeFileAtomically(target().string(), [](FileSink& sink) {
        sink.write("partial", 7);
        return false;
    }));
    EXPECT_FALSE(
        writeFileAtomically(target().string(), [](FileSink&) -> bool { throw std::bad_alloc(); }));
    EXPECT_EQ(contentOf(target()), "old");
    EXPECT_EQ(namesInFolder(), std::vector<std::string>{"layout.layout"});
}

TEST_F(FileWriteTest, UnwritablePlacesFailCleanly) {
    std::ofstream(folder_ / "plain.txt") << "not a folder";
    fs::create_directory(folder_ / "sub");
    const fs::path places[] = {folder_ / "missing" / "a.layout", folder_ / "plain.txt" / "a.layout",
                               folder_ / "sub", "/proc/vorlim-cannot-write-here.layout"};
    for (const fs::path& place : places) {
        EXPECT_FALSE(writeFileAtomically(place.string(), std::string_view("x"))) << place;
    }
    EXPECT_FALSE(writeFileAtomically("", std::string_view("x")));
    EXPECT_TRUE(fs::is_directory(folder_ / "sub"));
    EXPECT_TRUE(fs::is_empty(folder_ / "sub"));
    EXPECT_EQ(namesInFolder().size(), 2u);
}

TEST_F(FileWriteTest, AVeryLongFileNameStillSaves) {
    const fs::path path = folder_ / (std::string(250, 'n') + ".png");
    ASSERT_TRUE(writeFileAtomically(path.string(), std::string_view("x")));
    EXPECT_EQ(contentOf(path), "x");
    EXPECT_EQ(namesInFolder().size(), 1u);
}

}  // namespace
}  // namespace vorlim
