#include "project/project_watch.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <optional>
#include <thread>

#include "support/test_files.h"

namespace vorlim {
namespace {

using namespace std::chrono_literals;
using Clock = RebuildTimer::Clock;

WatchedStamps stamps(std::int64_t size) {
    return {FileStamp{size, 1}, std::nullopt};
}

TEST(RebuildTimer, ABurstOfChangesIsOneBuildOnceItIsQuiet) {
    RebuildTimer timer(100ms);
    const Clock::time_point t0 = Clock::now();
    timer.built(stamps(1));
    EXPECT_FALSE(timer.due(stamps(1), t0 + 500ms)) << "nothing changed";
    EXPECT_FALSE(timer.due(stamps(2), t0 + 1000ms));
    EXPECT_FALSE(timer.due(stamps(3), t0 + 1080ms));
    EXPECT_FALSE(timer.due(stamps(4), t0 + 1160ms)) << "each change restarts the quiet time";
    EXPECT_FALSE(timer.due(stamps(4), t0 + 1250ms));
    EXPECT_TRUE(timer.due(stamps(4), t0 + 1260ms));
    timer.built(stamps(4));
    EXPECT_FALSE(timer.due(stamps(4), t0 + 2000ms));
}

TEST(RebuildTimer, AFileChangedBackOrDeletedIsJudgedByWhatTheBuildSaw) {
    RebuildTimer timer(100ms);
    const Clock::time_point t0 = Clock::now();
    timer.built(stamps(1));
    EXPECT_FALSE(timer.due(stamps(2), t0));
    EXPECT_FALSE(timer.due(stamps(1), t0 + 50ms));
    EXPECT_FALSE(timer.due(stamps(1), t0 + 500ms)) << "back as it was built";
    const WatchedStamps deleted{std::nullopt, std::nullopt};
    EXPECT_FALSE(timer.due(deleted, t0 + 600ms));
    EXPECT_TRUE(timer.due(deleted, t0 + 700ms)) << "a deleted input builds again, and fails";
}

namespace fs = std::filesystem;

// The file replaced by another of the same size and time (as `touch -r`, then `mv`): its stamp
// alone says nothing changed.
TEST(Watch, AFileReplacedWithTheSameSizeAndTimeBuildsAgain) {
    test::TempDir dir;
    const fs::path image = dir.path() / "a.png";
    const fs::path other = dir.path() / "b.png";
    test::writeFileText(image, "first content");
    test::writeFileText(other, "other content");
    std::atomic<int> builds{0};
    WatchLoop loop;
    loop.files = [&] { return std::vector<std::string>{image.string(), other.string()}; };
    loop.build = [&] { ++builds; };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool replaced = false;
    loop.stop = [&] {
        if (!replaced && builds == 1) {
            const fs::path swap = dir.path() / "new.tmp";
            test::writeFileText(swap, "later content");
            fs::last_write_time(swap, fs::last_write_time(image));
            fs::rename(swap, image);
            replaced = true;
        }
        return builds == 2 || std::chrono::steady_clock::now() > deadline;
    };
    watchAndBuild(loop);
    EXPECT_EQ(builds, 2) << "the replaced file was not noticed";
}

// A new file in a watched folder changes no watched file's stamp, yet builds again, once.
TEST(Watch, AFileAddedToAWatchedFolderBuildsAgain) {
    test::TempDir dir;
    const fs::path folder = dir.path() / "art";
    fs::create_directories(folder);
    std::atomic<int> builds{0};
    WatchLoop loop;
    loop.files = [&] { return std::vector<std::string>{}; };
    loop.folders = [&] { return std::vector<std::string>{folder.string()}; };
    std::optional<std::chrono::steady_clock::time_point> second;
    loop.build = [&] {
        if (++builds == 2) second = std::chrono::steady_clock::now();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    bool added = false;
    loop.stop = [&] {
        if (!added && builds == 1) {
            test::writeFileText(folder / "new.png", "x");
            added = true;
        }
        const auto now = std::chrono::steady_clock::now();
        // Half a second past the second build: a third would be one too many.
        return now > deadline || (second && now - *second > std::chrono::milliseconds(500));
    };
    watchAndBuild(loop);
    EXPECT_EQ(builds, 2);
}

TEST(Watch, NoticesNameTheFilesThatChangedAndNoOthers) {
    test::TempDir dir;
    const fs::path a = dir.path() / "a.png";
    const fs::path b = dir.path() / "sub/b.png";
    fs::create_directories(b.parent_path());
    test::writeFileText(a, "a");
    test::writeFileText(b, "b");
    const std::unique_ptr<FileChanges> changes = noticedFileChanges();
    changes->watch({a.string(), b.string()});
    FileChanges::Seen idle = changes->wait(std::chrono::milliseconds(50));
    EXPECT_TRUE(idle.noticed.empty());
    EXPECT_FALSE(idle.every);
    test::writeFileText(b, "b again");
    test::writeFileText(dir.path() / "unwatched.png", "c");
    std::vector<std::size_t> noticed;
    for (int look = 0; look < 20 && noticed.empty(); ++look) {
        noticed = changes->wait(std::chrono::milliseconds(100)).noticed;
    }
    ASSERT_FALSE(noticed.empty());
    for (const std::size_t i : noticed) EXPECT_EQ(i, 1u);
}

TEST(NoticedFileChanges, TellsOfFilesMadeAndRemovedInAWatchedFolder) {
    test::TempDir dir;
    const fs::path folder = dir.path() / "art";
    fs::create_directories(folder / "sub");
    test::writeFileText(folder / "old.png", "a");
    const std::unique_ptr<FileChanges> changes = noticedFileChanges();
    changes->watch({});
    changes->watchFolders({folder.string(), (folder / "sub").string()});
    EXPECT_TRUE(changes->wait(std::chrono::milliseconds(50)).folders.empty());
    const auto seenFolders = [&] {
        std::vector<std::size_t> seen;
        for (int look = 0; look < 20 && seen.empty(); ++look) {
            seen = changes->wait(std::chrono::milliseconds(100)).folders;
        }
        return seen;
    };
    test::writeFileText(folder / "sub" / "new.png", "b");
    std::vector<std::size_t> made = seenFolders();
    ASSERT_FALSE(made.empty());
    for (const std::size_t i : made) EXPECT_EQ(i, 1u);
    fs::remove(folder / "old.png");
    std::vector<std::size_t> removed = seenFolders();
    ASSERT_FALSE(removed.empty());
    for (const std::size_t i : removed) EXPECT_EQ(i, 0u);
}

}  // namespace
}  // namespace vorlim
