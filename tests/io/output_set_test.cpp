// Sets of files replaced together, and what replacing a file keeps: the file a symlink names, its
// mode and owner, a file in a folder that takes no new file, the lock beside the target.
#include "io/output_set.h"

#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include "io/file_write_faults.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;
using test::readFileText;
using test::writeFileText;

class OutputSetTest : public ::testing::Test {
  protected:
    test::TempDir dir;
    std::string a = dir.file("sheet.png");
    std::string b = dir.file("sheet.xml");
    std::string c = dir.file("level.layout");

    static struct stat statOf(const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info;
    }
};

TEST_F(OutputSetTest, WritesEveryFileOfTheSet) {
    OutputSet set;
    set.add(a, std::string("png"));
    set.add(b, std::string("xml"));
    set.add(c, std::string());
    ASSERT_TRUE(set.write());
    EXPECT_EQ(readFileText(a), "png");
    EXPECT_EQ(readFileText(b), "xml");
    EXPECT_EQ(fs::file_size(c), 0u);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"level.layout", "sheet.png", "sheet.xml"}))
        << "no temporary or lock file is left";
}

TEST_F(OutputSetTest, AFailureAtAnyFileKeepsEveryEarlierFileAndRemovesNewOnes) {
    struct Case {
        FileWriteStep step;
        int nth;
        std::string failedPath;
    };
    const Case cases[] = {
        {FileWriteStep::Create, 3, c},
        {FileWriteStep::Write, 2, b},
        {FileWriteStep::Rename, 2, b},  // the first file is put back
        {FileWriteStep::Rename, 3, c},  // both are put back, the new one removed again
    };
    for (const Case& k : cases) {
        writeFileText(a, "old png");
        fs::remove(b);
        writeFileText(c, "old layout");
        OutputSet set;
        set.add(a, std::string("png"));
        set.add(b, std::string("xml"));
        set.add(c, std::string("layout"));
        ScopedFileWriteFault fault(k.step, k.nth, ENOSPC);
        const FileWriteResult result = set.write();
        ASSERT_FALSE(result);
        EXPECT_EQ(result.failure->path, k.failedPath);
        EXPECT_EQ(result.failure->step, k.step);
        EXPECT_EQ(fileWriteReason(*result.failure), "No space left on device");
        EXPECT_EQ(readFileText(a), "old png");
        EXPECT_FALSE(fs::exists(b));
        EXPECT_EQ(readFileText(c), "old layout");
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"level.layout", "sheet.png"}));
    }
}

// A large replaced file has its cached pages dropped while the set is made: its content must not
// change until the set is in place, and come back whole when the set fails.
TEST_F(OutputSetTest, ALargeReplacedFileStaysWholeUntilTheSetIsInPlace) {
    std::string old(6 << 20, '\0');
    for (std::size_t i = 0; i < old.size(); ++i) old[i] = static_cast<char>(i * 7 + i / 4096);
    for (const bool fails : {false, true}) {
        writeFileText(a, old);
        OutputSet set;
        set.add(a, std::string("png"));
        set.add(b, std::string("xml"));
        std::optional<ScopedFileWriteFault> fault;
        if (fails) fault.emplace(FileWriteStep::Rename, 2, EIO);
        EXPECT_EQ(static_cast<bool>(set.write()), !fails);
        EXPECT_EQ(readFileText(a), fails ? old : "png") << fails;
        const std::vector<std::string> left =
            fails ? std::vector<std::string>{"sheet.png"}
                  : std::vector<std::string>{"sheet.png", "sheet.xml"};
        EXPECT_EQ(dir.entries(), left);
        fs::remove(b);
    }
}

TEST_F(OutputSetTest, ALockThatCannotBeTakenNamesItsFile) {
    OutputSet set;
    set.add(a, std::string("png"));
    set.add(c, std::string("layout"));
    // Locks are taken in the order of their names: ".level.layout.lock" first.
    ScopedFileWriteFault fault(FileWriteStep::Lock, 1, ENOLCK);
    const FileWriteResult result = set.write();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure->path, c);
    EXPECT_EQ(result.failure->step, FileWriteStep::Lock);
    EXPECT_EQ(fileWriteReason(*result.failure), "No locks available");
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(OutputSetTest, AProducerThatFailsOnItsOwnIsReportedAsSuch) {
    OutputSet set;
    set.add(a, [](FileSink&) { return false; });
    const FileWriteResult result = set.write();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure->step, FileWriteStep::Produce);
    EXPECT_EQ(fileWriteReason(*result.failure), "the content could not be made");
}

TEST_F(OutputSetTest, ASymlinkIsFollowedToTheFileItNames) {
    fs::create_directory(dir.path() / "real");
    fs::create_directory(dir.path() / "links");
    const std::string real = dir.file("real/sheet.png");
    writeFileText(real, "old");
    const std::string link = dir.file("links/sheet.png");
    fs::create_symlink("../real/sheet.png", link);  // relative to the link's folder
    const std::string chained = dir.file("links/again.png");
    fs::create_symlink(link, chained);

    ASSERT_TRUE(writeFileAtomically(chained, std::string_view("new")));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_TRUE(fs::is_symlink(chained));
    EXPECT_EQ(readFileText(real), "new");
    EXPECT_EQ(test::TempDir::entriesOf(dir.path() / "real"), std::vector<std::string>{"sheet.png"});
}

TEST_F(OutputSetTest, ADanglingSymlinkCreatesTheFileItNames) {
    fs::create_symlink("made.png", a);
    ASSERT_TRUE(writeFileAtomically(a, std::string_view("new")));
    EXPECT_TRUE(fs::is_symlink(a));
    EXPECT_EQ(readFileText(dir.file("made.png")), "new");
}

TEST_F(OutputSetTest, ALoopOfLinksFailsWithItsReason) {
    fs::create_symlink("sheet.xml", a);
    fs::create_symlink("sheet.png", b);
    const FileWriteResult result = writeFileAtomically(a, std::string_view("x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure->error, ELOOP);
}

TEST_F(OutputSetTest, AReplacedFileKeepsItsModeAndANewFileGetsTheUmasks) {
    const mode_t oldMask = ::umask(022);
    for (const mode_t mode : {0600, 0640, 0755, 0444}) {
        writeFileText(a, "old");
        ASSERT_EQ(::chmod(a.c_str(), mode), 0);
        ASSERT_TRUE(writeFileAtomically(a, std::string_view("new")));
        EXPECT_EQ(statOf(a).st_mode & 07777, mode) << std::oct << mode;
    }
    ASSERT_TRUE(writeFileAtomically(b, std::string_view("new")));
    ::umask(oldMask);
    EXPECT_EQ(statOf(b).st_mode & 07777, 0644u);
}

TEST_F(OutputSetTest, AReplacedFileKeepsItsOwnerAndGroupWhereTheProcessMaySetThem) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
    writeFileText(a, "old");
    ASSERT_EQ(::chown(a.c_str(), 4321, 8765), 0);
    ASSERT_EQ(::chmod(a.c_str(), 06755), 0);  // set-id bits too, which a chown would clear
    ASSERT_TRUE(writeFileAtomically(a, std::string_view("new")));
    EXPECT_EQ(statOf(a).st_uid, 4321u);
    EXPECT_EQ(statOf(a).st_gid, 8765u);
    EXPECT_EQ(statOf(a).st_mode & 07777, 06755u);
}

TEST_F(OutputSetTest, AFolderThatTakesNoNewFileHasItsWritableFileRewrittenInPlace) {
    writeFileText(a, std::string(1000, 'o'));
    writeFileText(b, "old xml");
    const ino_t inode = statOf(a).st_ino;
    // As if the folder refused the temporary file; root is refused nothing by permissions.
    ScopedFileWriteFault refused(FileWriteStep::Create, 1, EACCES);
    OutputSet set;
    set.add(a, std::string("short"));
    set.add(b, std::string("new xml"));
    ASSERT_TRUE(set.write());
    EXPECT_TRUE(refused.fired());
    EXPECT_EQ(readFileText(a), "short") << "the old content is cut to the new length";
    EXPECT_EQ(statOf(a).st_ino, inode);
    EXPECT_EQ(readFileText(b), "new xml");
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"sheet.png", "sheet.xml"}));
}

TEST_F(OutputSetTest, InPlaceComesLastSoAFailedRenamePutsEverythingBack) {
    writeFileText(a, "old png");
    writeFileText(b, "old xml");
    ScopedFileWriteFault refused(FileWriteStep::Create, 1, EACCES);
    OutputSet set;
    set.add(a, std::string("new png"));
    set.add(b, std::string("new xml"));
    {
        ScopedFileWriteFault renameFails(FileWriteStep::Rename, 1, EIO);
        EXPECT_FALSE(set.write());
    }
    EXPECT_EQ(readFileText(a), "old png");
    EXPECT_EQ(readFileText(b), "old xml");
}

TEST_F(OutputSetTest, AFailureWhileRewritingInPlaceSaysTheFileMayBeIncomplete) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    fs::create_directory(dir.path() / "locked");
    const std::string inLocked = dir.file("locked/sheet.xml");
    writeFileText(a, "old png");
    writeFileText(inLocked, "old xml");
    fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    OutputSet set;
    set.add(a, std::string("new png"));
    set.add(inLocked, std::string("new xml"));
    FileWriteResult result;
    {
        // Writes: the PNG's temporary file, then the XML in place.
        ScopedFileWriteFault ioError(FileWriteStep::Write, 2, EIO);
        result = set.write();
    }
    fs::permissions(dir.path() / "locked", fs::perms::owner_all);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.failure->path, inLocked);
    EXPECT_TRUE(result.failure->partlyWritten);
    EXPECT_EQ(readFileText(a), "old png") << "the renamed file is put back";
}

TEST_F(OutputSetTest, ANewFileInAFolderThatTakesNoneFailsWithTheReason) {
    ScopedFileWriteFault refused(FileWriteStep::Create, 1, EACCES);
    const FileWriteResult result = writeFileAtomically(a, std::string_view("x"));
    ASSERT_FALSE(result);
    EXPECT_EQ(fileWriteReason(*result.failure), "Permission denied");
    EXPECT_TRUE(dir.entries().empty());
}

TEST_F(OutputSetTest, AReadOnlyFolderWithAWritableFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes into read-only folders";
    writeFileText(a, "old");
    fs::permissions(dir.path(), fs::perms::owner_read | fs::perms::owner_exec);
    const FileWriteResult written = writeFileAtomically(a, std::string_view("new"));
    const FileWriteResult refused = writeFileAtomically(b, std::string_view("new"));
    fs::permissions(dir.path(), fs::perms::owner_all);
    EXPECT_TRUE(written);
    EXPECT_EQ(readFileText(a), "new");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.failure->error, EACCES);
}

TEST_F(OutputSetTest, RemovesStaleTemporariesOfItsOwnOnly) {
    const std::string stale = dir.file(".sheet.png.vorlim-Ab12Cd");
    const std::string fresh = dir.file(".sheet.png.vorlim-Ef34Gh");
    const std::string live = dir.file(".sheet.png.vorlim-Ij56Kl");
    const std::string usersOwn = dir.file(".sheet.png.backup");
    const std::string otherTarget = dir.file(".other.png.vorlim-Mn78Op");
    for (const std::string& path : {stale, fresh, live, usersOwn, otherTarget}) {
        writeFileText(path, "x");
    }
    const auto old = fs::file_time_type::clock::now() - std::chrono::minutes(5);
    for (const std::string& path : {stale, live, usersOwn, otherTarget}) {
        fs::last_write_time(path, old);
    }
    const int liveFd = ::open(live.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(liveFd, LOCK_EX), 0);

    ASSERT_TRUE(writeFileAtomically(a, std::string_view("new")));
    ::close(liveFd);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(fresh)) << "younger than a minute: maybe a run still writing";
    EXPECT_TRUE(fs::exists(live)) << "locked by a live writer";
    EXPECT_TRUE(fs::exists(usersOwn));
    EXPECT_TRUE(fs::exists(otherTarget));
}

TEST_F(OutputSetTest, WaitsWhileAnotherWriterHoldsTheTargetsLock) {
    const std::string lockPath = dir.file(".sheet.png.lock");
    const int held = ::open(lockPath.c_str(), O_RDONLY | O_CREAT, 0600);
    ASSERT_EQ(::flock(held, LOCK_EX), 0);

    std::thread writer([&] { EXPECT_TRUE(writeFileAtomically(a, std::string_view("waited"))); });
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(fs::exists(a)) << "written while the lock was held";
    // Released as a writer releases it: removed first, so the waiter takes a fresh one.
    ::unlink(lockPath.c_str());
    ::close(held);
    writer.join();
    EXPECT_EQ(readFileText(a), "waited");
    EXPECT_EQ(dir.entries(), std::vector<std::string>{"sheet.png"});
}

TEST_F(OutputSetTest, TheSameTargetTwiceInASetOrUnderTwoNamesDoesNotWaitOnItself) {
    fs::create_symlink("sheet.png", b);
    OutputSet set;
    set.add(a, std::string("first"));
    set.add(dir.path().string() + "/./sheet.png", std::string("second"));
    set.add(b, std::string("third"));
    ASSERT_TRUE(set.write());
    EXPECT_EQ(readFileText(a), "third");
}

}  // namespace
}  // namespace vorlim
