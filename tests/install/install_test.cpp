#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

#include "support/engine_readers.h"
#include "support/run_command.h"
#include "support/test_files.h"

namespace vorlim::test {
namespace {

namespace fs = std::filesystem;

bool haveCommand(const std::string& name) {
    return runCommand("command -v " + name + " > /dev/null 2>&1").status == 0;
}

// One `cmake --install` of this build for all the tests.
class InstallTest : public testing::Test {
  protected:
    static void SetUpTestSuite() {
        scratch_ = new TempDir;
        const CommandRun run = runCommand(shellQuoted(VORLIM_CMAKE_COMMAND) + " --install " +
                                          shellQuoted(VORLIM_BUILD_DIR) + " --prefix " +
                                          shellQuoted(prefix().string()) + " 2>&1");
        installStatus_ = run.status;
        installLog_ = new std::string(run.output);
    }
    static void TearDownTestSuite() {
        delete scratch_;
        delete installLog_;
    }
    void SetUp() override { ASSERT_EQ(installStatus_, 0) << *installLog_; }

    static fs::path prefix() { return scratch_->path() / "prefix"; }
    static fs::path manPage() {
        return prefix() / VORLIM_INSTALL_MANDIR / "man1" / "vorlim-pack.1";
    }
    static fs::path desktopEntry() {
        return prefix() / VORLIM_INSTALL_DATADIR / "applications" / "vorlim-spritesheet.desktop";
    }

  private:
    static inline TempDir* scratch_ = nullptr;
    static inline int installStatus_ = -1;
    static inline std::string* installLog_ = nullptr;
};

bool isExecutableFile(const fs::path& path) {
    return fs::is_regular_file(path) &&
           (fs::status(path).permissions() & fs::perms::owner_exec) != fs::perms::none;
}

TEST_F(InstallTest, PutsTheProgramsTheManPageAndTheDocsInTheGnuFolders) {
    EXPECT_TRUE(isExecutableFile(prefix() / VORLIM_INSTALL_BINDIR / "vorlim-pack"));
    EXPECT_TRUE(fs::is_regular_file(manPage()));
    // The pages the man page points to.
    for (const char* page : {"cli.md", "editor.md", "formats.md", "project.md"}) {
        EXPECT_TRUE(fs::is_regular_file(prefix() / VORLIM_INSTALL_DOCDIR / page)) << page;
    }
    if (VORLIM_INSTALLS_EDITOR) {
        EXPECT_TRUE(isExecutableFile(prefix() / VORLIM_INSTALL_BINDIR / "vorlim-spritesheet"));
        EXPECT_TRUE(fs::is_regular_file(desktopEntry()));
    }
}

TEST_F(InstallTest, InstalledProgramPrintsTheBuildsVersion) {
    const CommandRun run = runCommand(
        shellQuoted((prefix() / VORLIM_INSTALL_BINDIR / "vorlim-pack").string()) + " --version");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.output, std::string("vorlim-pack ") + VORLIM_VERSION + "\n");
}

// As a user reads it: `man` from the prefix's man path, and `man -l` on the file, without
// a warning from groff.
TEST_F(InstallTest, ManShowsTheManPage) {
    if (!haveCommand("man")) GTEST_SKIP() << "man is not installed; the page was not shown";
    const std::string env = "LC_ALL=C.UTF-8 MANWIDTH=80 MANPAGER=cat PAGER=cat ";
    const fs::path warnings = prefix() / "man-warnings.txt";
    const CommandRun byFile =
        runCommand(env + "man --warnings -l " + shellQuoted(manPage().string()) + " 2> " +
                   shellQuoted(warnings.string()));
    EXPECT_EQ(byFile.status, 0);
    EXPECT_EQ(readFileText(warnings), "");
    for (const char* shown :
         {"VORLIM-PACK(1)", "NAME\n       vorlim-pack - ", "SYNOPSIS", "OPTIONS OF PACK ONLY",
          "--png-optimize", "1×1 region", "vorlim-pack " VORLIM_VERSION}) {
        EXPECT_NE(byFile.output.find(shown), std::string::npos) << shown << " in\n"
                                                                << byFile.output;
    }
    const CommandRun byName =
        runCommand(env + "man -M " + shellQuoted((prefix() / VORLIM_INSTALL_MANDIR).string()) +
                   " vorlim-pack 2>&1");
    EXPECT_EQ(byName.status, 0) << byName.output;
    EXPECT_EQ(byName.output, byFile.output);
}

// The entry starts the installed editor and names an installed icon.
TEST_F(InstallTest, DesktopEntryNamesTheInstalledEditorAndIcon) {
    if (!VORLIM_INSTALLS_EDITOR) GTEST_SKIP() << "the editor is not built";
    std::istringstream entry(readFileText(desktopEntry()));
    std::string exec, icon;
    for (std::string line; std::getline(entry, line);) {
        if (line.rfind("Exec=", 0) == 0) exec = line.substr(5, line.find(' ') - 5);
        if (line.rfind("Icon=", 0) == 0) icon = line.substr(5);
    }
    EXPECT_TRUE(isExecutableFile(prefix() / VORLIM_INSTALL_BINDIR / exec)) << exec;
    EXPECT_TRUE(fs::is_regular_file(prefix() / VORLIM_INSTALL_DATADIR /
                                    "icons/hicolor/scalable/apps" / (icon + ".svg")))
        << icon;
    if (!haveCommand("desktop-file-validate")) {
        GTEST_SKIP() << "desktop-file-validate is not installed; the entry was not validated";
    }
    const CommandRun validated =
        runCommand("desktop-file-validate " + shellQuoted(desktopEntry().string()) + " 2>&1");
    EXPECT_EQ(validated.status, 0) << validated.output;
    EXPECT_EQ(validated.output, "");
}

}  // namespace
}  // namespace vorlim::test
