// Ctrl+C, Ctrl+\, SIGTERM or a closed terminal while vorlim-pack writes: it removes its
// temporary and lock files and exits with 128 + the signal's number; the files from before are
// left as they were.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <thread>

#include "document/layout_text.h"
#include "image/image.h"
#include "image/png/png_writer.h"
#include "support/test_files.h"

extern char** environ;

namespace vorlim {
namespace {

namespace fs = std::filesystem;

constexpr int kCanvas = 4096;
constexpr int kTile = 1024;

bool temporaryPresent(const fs::path& folder) {
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".vorlim-") != std::string::npos) return true;
    }
    return false;
}

class InterruptedRuns : public ::testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        // Noise does not compress: writing the whole 4096 x 4096 sheet takes a while.
        Image noise = *Image::create(kTile, kTile);
        std::mt19937 random(3);
        for (auto& byte : noise.pixels) byte = static_cast<std::uint8_t>(random() | 0x80u);
        ASSERT_TRUE(writePngFile(noise, dir.file("noise.png")));
        ElementList sprites;
        for (int y = 0; y < kCanvas; y += kTile) {
            for (int x = 0; x < kCanvas; x += kTile) {
                sprites.push_back({1, static_cast<float>(x), static_cast<float>(y), kTile, kTile,
                                   dir.file("noise.png"), "n", 0, 0});
            }
        }
        test::writeFileText(dir.file("in.layout"), serializeLayout(sprites));
        test::writeFileText(dir.file("sheet.png"), "earlier png");
        test::writeFileText(dir.file("sheet.xml"), "earlier xml");
    }

    // Starts an export, sends `signal` once its temporary file exists and returns the exit
    // status; -1 when the run ended before it could be interrupted.
    int interruptedExport(int signal) {
        std::vector<std::string> args = {
            VORLIM_PACK_EXECUTABLE,  "export", dir.file("in.layout"), "--canvas",
            std::to_string(kCanvas), "-o",     dir.file("sheet")};
        std::vector<char*> argv;
        for (std::string& arg : args) argv.push_back(arg.data());
        argv.push_back(nullptr);
        pid_t pid = -1;
        if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -2;
        int status = 0;
        bool signalled = false;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (!signalled && temporaryPresent(dir.path())) {
                kill(pid, signal);
                signalled = true;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!signalled || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

    test::TempDir dir;
};

TEST_P(InterruptedRuns, RemoveTheirTemporariesAndExitWith128PlusTheSignal) {
    const int signal = GetParam();
    int status = -1;
    // A machine fast enough to finish before the signal arrives gets another try.
    for (int attempt = 0; attempt < 3 && status == -1; ++attempt)
        status = interruptedExport(signal);
    ASSERT_NE(status, -1) << "every run ended before it could be interrupted";
    EXPECT_EQ(status, 128 + signal);
    EXPECT_EQ(dir.entries(),
              (std::vector<std::string>{"in.layout", "noise.png", "sheet.png", "sheet.xml"}));
    EXPECT_EQ(test::readFileText(dir.file("sheet.png")), "earlier png");
    EXPECT_EQ(test::readFileText(dir.file("sheet.xml")), "earlier xml");
}

INSTANTIATE_TEST_SUITE_P(Signals, InterruptedRuns,
                         ::testing::Values(SIGHUP, SIGINT, SIGQUIT, SIGTERM),
                         [](const ::testing::TestParamInfo<int>& param) {
                             switch (param.param) {
                                 case SIGHUP:
                                     return std::string("Hangup");
                                 case SIGINT:
                                     return std::string("Interrupt");
                                 case SIGQUIT:
                                     return std::string("Quit");
                                 default:
                                     return std::string("Terminate");
                             }
                         });

}  // namespace
}  // namespace vorlim
