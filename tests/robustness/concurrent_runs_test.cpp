// Several vorlim-pack processes writing one target at once: whatever the order, the spritesheet,
// its XML and the layout on disk come from one and the same run.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "support/test_files.h"

extern char** environ;

namespace vorlim {
namespace {

constexpr int kRuns = 8;
constexpr int kRounds = 30;

const std::string kCorpus = std::string(VORLIM_CORPORA_DIR) + "/png/pngsuite/";
const char* const kImages[kRuns] = {"basn2c08.png", "basn6a08.png", "basn0g08.png", "basn3p08.png",
                                    "bgai4a08.png", "tbrn2c08.png", "s32n3p04.png", "f02n2c08.png"};

struct Outputs {
    std::string png, xml, layout;
    bool operator==(const Outputs&) const = default;
};

class SpawnedPack {
  public:
    explicit SpawnedPack(std::vector<std::string> args) : args_(std::move(args)) {
        args_.insert(args_.begin(), VORLIM_PACK_EXECUTABLE);
        std::vector<char*> argv;
        for (std::string& arg : args_) argv.push_back(arg.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t quiet;
        posix_spawn_file_actions_init(&quiet);
        posix_spawn_file_actions_addopen(&quiet, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
        spawned_ = posix_spawn(&pid_, argv[0], &quiet, nullptr, argv.data(), environ) == 0;
        posix_spawn_file_actions_destroy(&quiet);
    }
    // The exit status, or -1 when the process did not start or did not exit normally.
    int wait() {
        int status = 0;
        if (!spawned_ || waitpid(pid_, &status, 0) != pid_ || !WIFEXITED(status)) return -1;
        return WEXITSTATUS(status);
    }

  private:
    std::vector<std::string> args_;
    pid_t pid_ = -1;
    bool spawned_ = false;
};

// Run `variant` packs two images of its own, so that every run's three files differ.
std::vector<std::string> packArgs(int variant, const std::string& folder) {
    return {"pack",
            "--canvas",
            "1024",
            "-o",
            folder + "/sheet",
            "--layout",
            folder + "/sheet.layout",
            kCorpus + kImages[variant],
            kCorpus + kImages[(variant + 1) % kRuns]};
}

Outputs outputsIn(const std::string& folder) {
    return {test::readFileText(folder + "/sheet.png"), test::readFileText(folder + "/sheet.xml"),
            test::readFileText(folder + "/sheet.layout")};
}

TEST(ConcurrentRuns, EveryRoundLeavesThreeFilesOfOneRun) {
    test::TempDir dir;
    std::vector<Outputs> expected;
    for (int v = 0; v < kRuns; ++v) {
        const std::string alone = dir.file("alone" + std::to_string(v));
        std::filesystem::create_directory(alone);
        ASSERT_EQ(SpawnedPack(packArgs(v, alone)).wait(), 0);
        expected.push_back(outputsIn(alone));
    }
    const std::string target = dir.file("target");
    std::filesystem::create_directory(target);

    int matched = 0;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<SpawnedPack> runs;
        runs.reserve(kRuns);
        for (int v = 0; v < kRuns; ++v) runs.emplace_back(packArgs(v, target));
        for (SpawnedPack& run : runs) EXPECT_EQ(run.wait(), 0) << "round " << round;

        const Outputs onDisk = outputsIn(target);
        bool fromOneRun = false;
        for (const Outputs& one : expected) fromOneRun = fromOneRun || onDisk == one;
        EXPECT_TRUE(fromOneRun) << "round " << round << ": files of different runs";
        matched += fromOneRun ? 1 : 0;
        EXPECT_EQ(test::TempDir::entriesOf(target),
                  (std::vector<std::string>{"sheet.layout", "sheet.png", "sheet.xml"}))
            << "round " << round;
    }
    EXPECT_EQ(matched, kRounds);
}

}  // namespace
}  // namespace vorlim
