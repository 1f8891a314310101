// What vorlim-pack writes and says about its outputs: file names that are not UTF-8, the reasons
// and lengths of its messages.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "cli/cli.h"
#include "document/layout_text.h"
#include "image/image.h"
#include "image/png/png_writer.h"
#include "support/test_files.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;

const std::string kPng = std::string(VORLIM_CORPORA_DIR) + "/png/pngsuite/basn6a08.png";

class CliOutputsTest : public testing::Test {
  protected:
    int run(const std::vector<std::string>& args) {
        std::ostringstream out, errors;
        const int status = runCli(args, out, errors, false);
        err = errors.str();
        return status;
    }

    test::TempDir dir;
    std::string err;
};

TEST_F(CliOutputsTest, AFileNameThatIsNotUtf8ExportsFromItsLayoutToTheSamePicture) {
    const std::string latin1 = dir.file("h\xE9ros\xFF.png");  // "héros" in Latin-1, and junk
    fs::copy_file(kPng, latin1);
    ASSERT_EQ(run({"pack", "-o", dir.file("packed"), "--layout", dir.file("packed.layout"), latin1,
                   kPng}),
              kExitSuccess)
        << err;
    ASSERT_EQ(run({"export", "--quiet", dir.file("packed.layout"), "-o", dir.file("exported")}),
              kExitSuccess)
        << err;
    EXPECT_EQ(err, "") << "every image of the layout is read";
    EXPECT_EQ(test::readFileBytes(dir.file("exported.png")),
              test::readFileBytes(dir.file("packed.png")));
    std::string xml = test::readFileText(dir.file("exported.xml"));
    xml.replace(xml.find("exported.png"), 12, "packed.png");
    EXPECT_EQ(xml, test::readFileText(dir.file("packed.xml")));
    EXPECT_NE(xml.find("name=\"h\uFFFDros\uFFFD\""), std::string::npos) << xml;
}

TEST_F(CliOutputsTest, LayoutNamingAFileTheRunReadsOrWritesIsRefused) {
    const std::string image = dir.file("hero.png");
    fs::copy_file(kPng, image);
    fs::create_symlink("hero.png", dir.file("link.png"));
    fs::create_hard_link(image, dir.file("hard.png"));
    test::writeFileText(dir.file("sheet.png"), "earlier png");
    test::writeFileText(dir.file("sheet.xml"), "earlier xml");
    struct Case {
        std::string layout;
        std::string named;
    };
    const Case cases[] = {
        {dir.file("sheet.png"), "the spritesheet"},
        {dir.file("./sheet.xml"), "the atlas XML"},
        {dir.file("hero.png"), "the image"},
        {dir.file("link.png"), "the image"},  // other names for the same file
        {dir.file("hard.png"), "the image"},
        {dir.file("sub/../hero.png"), "the image"},
    };
    fs::create_directory(dir.path() / "sub");
    for (const Case& c : cases) {
        EXPECT_EQ(run({"pack", "-o", dir.file("sheet"), "--layout", c.layout, image}), kExitUsage)
            << c.layout;
        EXPECT_NE(err.find("option '--layout' names " + c.named), std::string::npos) << err;
    }
    EXPECT_EQ(test::readFileText(dir.file("sheet.png")), "earlier png");
    EXPECT_EQ(test::readFileText(dir.file("sheet.xml")), "earlier xml");
    EXPECT_EQ(test::readFileBytes(image), test::readFileBytes(kPng));
    // A new file beside them is fine.
    EXPECT_EQ(run({"pack", "-o", dir.file("sheet"), "--layout", dir.file("a.layout"), image}),
              kExitSuccess)
        << err;
}

// Every regular file below `folder` with its content, and every other entry with its kind.
std::map<std::string, std::string> snapshotOf(const fs::path& folder) {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) {
        const fs::file_status status = fs::symlink_status(entry.path());
        const std::string name = fs::relative(entry.path(), folder).string();
        if (fs::is_symlink(status)) {
            files[name] = "-> " + fs::read_symlink(entry.path()).string();
        } else if (fs::is_regular_file(status)) {
            files[name] = test::readFileText(entry.path());
        } else {
            files[name] = "kind " + std::to_string(static_cast<int>(status.type()));
        }
    }
    return files;
}

TEST_F(CliOutputsTest, AnOutputThatIsADeviceAnotherOutputOrAnInputLosesNoFile) {
    const std::string hero = dir.file("art/hero.png");
    const std::string coin = dir.file("art/coin.png");
    fs::create_directory(dir.path() / "art");
    fs::copy_file(kPng, hero);
    fs::copy_file(kPng, coin);
    test::writeFileText(dir.file("level.layout"),
                        serializeLayout({{1, 0, 0, 32, 32, hero, "hero", 0, 0}}));
    struct Case {
        std::string name;
        std::function<bool()> setUp;  // false: the system does not allow it here
        std::vector<std::string> args;
        int status;
        std::string message;          // on a refusal; every file stays as it was
        std::function<void()> check;  // after a run that writes
    };
    int fifoReader = -1;
    const auto kindOf = [](const std::string& path) {
        struct stat info {};
        EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
        return info.st_mode & S_IFMT;
    };
    const Case cases[] = {
        {"a FIFO at the layout is written into",
         [&] {
             if (::mkfifo(dir.file("fifo.layout").c_str(), 0644) != 0) return false;
             // Open before the run, so that its open finds a reader and the run never waits.
             fifoReader = ::open(dir.file("fifo.layout").c_str(), O_RDONLY | O_NONBLOCK);
             return fifoReader >= 0;
         },
         {"pack", "-o", dir.file("sheet"), "--layout", dir.file("fifo.layout"), hero},
         kExitSuccess,
         "",
         [&] {
             EXPECT_EQ(kindOf(dir.file("fifo.layout")), S_IFIFO);
             char text[4096] = {};
             EXPECT_GT(::read(fifoReader, text, sizeof text - 1), 0);
             EXPECT_EQ(std::string(text), serializeLayout(parseLayoutText(text)));
             EXPECT_NE(std::string(text).find("|B64:"), std::string::npos) << text;
             ::close(fifoReader);
         }},
        {"a symlinked sheet naming a character device is written into",
         [&] {
             // The null device under another name: making one takes root.
             if (::mknod(dir.file("null").c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) {
                 return false;
             }
             fs::create_symlink("null", dir.file("dev.png"));
             return true;
         },
         {"pack", "-o", dir.file("dev"), hero},
         kExitSuccess,
         "",
         [&] {
             EXPECT_EQ(kindOf(dir.file("null")), S_IFCHR);
             EXPECT_TRUE(fs::is_symlink(dir.file("dev.png")));
             EXPECT_TRUE(fs::is_regular_file(dir.file("dev.xml")));
         }},
        {"a socket at the layout is refused",
         [&] {
             const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
             sockaddr_un address{};
             address.sun_family = AF_UNIX;
             const std::string path = dir.file("sock.layout");
             if (fd < 0 || path.size() >= sizeof address.sun_path) return false;
             std::copy(path.begin(), path.end(), address.sun_path);
             const bool bound =
                 ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
             ::close(fd);
             return bound;
         },
         {"pack", "-o", dir.file("sheet"), "--layout", dir.file("sock.layout"), hero},
         kExitFailure,
         "sock.layout': Operation not supported; no file was replaced",
         nullptr},
        {"the data file and the layout",
         [] { return true; },
         {"pack", "--format", "json-hash", "--layout", dir.file("f.json"), "-o", dir.file("f"),
          hero, coin},
         kExitUsage,
         "the layout '" + dir.file("f.json") + "' and the atlas data '" + dir.file("f.json") +
             "' are one file; nothing was written",
         nullptr},
        {"the XML symlinked to the PNG",
         [&] {
             test::writeFileText(dir.file("out.png"), "earlier png");
             fs::create_symlink("out.png", dir.file("out.xml"));
             return true;
         },
         {"pack", "-o", dir.file("out"), hero},
         kExitUsage,
         "the atlas XML '" + dir.file("out.xml") + "' and the spritesheet",
         nullptr},
        {"a later sheet's data file symlinked to the first one's",
         [&] {
             fs::create_symlink("ui.json", dir.file("ui-1.json"));
             return true;
         },
         {"pack", "--size", "auto", "--max-size", "32", "--multipack", "--format", "json-hash",
          "-o", dir.file("ui"), hero, coin},
         kExitUsage,
         "the atlas data '" + dir.file("ui-1.json") + "' and the atlas data '" +
             dir.file("ui.json") + "' are one file",
         nullptr},
        {"the sheet is one of the images",
         [] { return true; },
         {"pack", "-o", hero, hero, coin},
         kExitUsage,
         "the spritesheet '" + hero + "' would overwrite the image '" + hero +
             "', which the run reads; nothing was written",
         nullptr},
        {"a second run picks up the first run's sheet",
         [&] {
             return run({"pack", "-o", dir.file("art/sheet"), hero, coin}) == kExitSuccess;
         },
         {"pack", "-o", dir.file("art/sheet"), coin, hero, dir.file("art/sheet.png")},
         kExitUsage,
         "the spritesheet '" + dir.file("art/sheet.png") + "' would overwrite the image",
         nullptr},
        {"an export over a sprite's image",
         [] { return true; },
         {"export", dir.file("level.layout"), "-o", dir.file("art/./hero")},
         kExitUsage,
         "would overwrite the image '" + hero + "', which the run reads",
         nullptr},
        {"an export's XML over its layout",
         [&] {
             fs::copy_file(dir.file("level.layout"), dir.file("edit.xml"));
             return true;
         },
         {"export", dir.file("edit.xml"), "-o", dir.file("edit")},
         kExitUsage,
         "the atlas XML '" + dir.file("edit.xml") + "' would overwrite the layout",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.setUp()) {
            std::cout << "[  SKIPPED ] " << c.name << ": not allowed here\n";
            continue;
        }
        const auto before = snapshotOf(dir.path());
        EXPECT_EQ(run(c.args), c.status) << err;
        if (c.check) {
            c.check();
        } else {
            EXPECT_NE(err.find(c.message), std::string::npos) << err;
            EXPECT_EQ(snapshotOf(dir.path()), before);
        }
    }
    EXPECT_EQ(test::readFileBytes(hero), test::readFileBytes(kPng));
    EXPECT_EQ(test::readFileBytes(coin), test::readFileBytes(kPng));
}

TEST_F(CliOutputsTest, StrictFailsOnAnyWarningBeforeAFileIsWritten) {
    const std::string layout = dir.file("in.layout");
    test::writeFileText(layout, serializeLayout({{1, 0, 0, 8, 8, dir.file("gone.png"), "a", 0, 0},
                                                 {1, 8, 0, 32, 32, kPng, "b", 0, 0}}));
    const std::vector<std::vector<std::string>> runs = {
        {"export", layout, "-o", dir.file("sheet")},
        {"pack", "-o", dir.file("sheet"), "--layout", dir.file("p.layout"), kPng,
         dir.file("gone.png")},
    };
    for (std::vector<std::string> args : runs) {
        EXPECT_EQ(run(args), kExitSuccess) << "warnings stay warnings by default: " << err;
        EXPECT_NE(err.find("warning: "), std::string::npos);
        for (const char* file : {"sheet.png", "sheet.xml", "p.layout"}) {
            fs::remove(dir.file(file));
        }
        args.push_back("--strict");
        EXPECT_EQ(run(args), kExitFailure) << args[0];
        EXPECT_NE(err.find("warning: "), std::string::npos) << err;
        EXPECT_NE(err.find("--strict: 1 warning; no file was written"), std::string::npos) << err;
        EXPECT_EQ(dir.entries(), (std::vector<std::string>{"in.layout"})) << args[0];
    }
}

// Best effort's search is a fixed amount of work; only when its time limit cuts it short, and
// the sheet may then depend on the machine, does the run say so.
TEST_F(CliOutputsTest, ASearchCutShortByItsTimeLimitIsAWarning) {
    std::vector<std::string> sprites;
    for (int i = 0; i < 60; ++i) {
        Image sprite = *Image::create(8 + i * 7 % 40, 8 + i * 11 % 36);
        std::fill(sprite.pixels.begin(), sprite.pixels.end(), static_cast<std::uint8_t>(i * 4));
        sprites.push_back(dir.file("s" + std::to_string(i) + ".png"));
        ASSERT_TRUE(writePngFile(sprite, sprites.back()));
    }
    const std::string cutShort = "best effort's search reached its time limit";
    for (const auto& [seconds, warned] : {std::pair{"0.001", true}, std::pair{"600", false}}) {
        std::vector<std::string> args = {
            "pack", "--algorithm", "maxrects",      "--size", "auto", "--effort",
            "best", "--rotate",    "--effort-time", seconds,  "-o",   dir.file("sheet")};
        args.insert(args.end(), sprites.begin(), sprites.end());
        ASSERT_EQ(run(args), kExitSuccess) << err;
        EXPECT_EQ(err.find(cutShort) != std::string::npos, warned) << seconds << " s: " << err;
    }
}

TEST_F(CliOutputsTest, TwentyWarningsOfAKindAreShownThenOneLineWithTheTotal) {
    std::vector<std::string> args = {"pack", "--quiet", "-o", dir.file("sheet"), kPng};
    for (int i = 0; i < 500; ++i) args.push_back(dir.file("missing" + std::to_string(i) + ".png"));
    ASSERT_EQ(run(args), kExitSuccess) << err;
    std::size_t lines = 0;
    for (char c : err) lines += c == '\n' ? 1 : 0;
    EXPECT_EQ(lines, 21u) << err;
    EXPECT_NE(err.find("missing19.png"), std::string::npos);
    EXPECT_EQ(err.find("missing20.png"), std::string::npos);
    EXPECT_TRUE(err.ends_with(
        "vorlim-pack: warning: 500 images were skipped in all; the first 20 are shown above\n"))
        << err;
}

TEST_F(CliOutputsTest, AVeryLongPathIsShownShortenedInTheMiddle) {
    const std::string longPath = dir.file(std::string(4000, 'x') + "\u00e9nd.png");
    ASSERT_EQ(run({"pack", "-q", "-o", dir.file("sheet"), kPng, longPath}), kExitSuccess);
    EXPECT_LT(err.size(), 400u) << err;
    EXPECT_NE(err.find("'" + dir.path().string()), std::string::npos) << "the start is kept";
    EXPECT_NE(err.find("...xxx"), std::string::npos);
    EXPECT_NE(err.find("x\u00e9nd.png': no such file"), std::string::npos) << "and the end";
}

}  // namespace
}  // namespace vorlim::cli
