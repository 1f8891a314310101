#include <gtest/gtest.h>

#include <png.h>
#include <sys/wait.h>
#include "support/test_files.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
#include "document/layout_text.h"
#include "image/codecs/image_codecs.h"

namespace vorlim::cli {
namespace {

namespace fs = std::filesystem;

const std::string kCorpora = VORLIM_CORPORA_DIR;
const std::string kRgbaPng = kCorpora + "/png/pngsuite/basn6a08.png";  // 32 x 32
const std::string kRgbPng = kCorpora + "/png/pngsuite/basn2c08.png";   // 32 x 32
const std::string kBmp = kCorpora + "/bmp/bmpsuite-2.8/g/pal8.bmp";    // 127 x 64

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string shellQuoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// As messages show a file name.
std::string inQuotes(const std::string& path) {
    std::string out(1, '\'');
    out.append(path).push_back('\'');
    return out;
}

int exitStatusOf(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

struct PngSize {
    unsigned width = 0, height = 0;
};

PngSize pngSize(const std::string& path) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return {};
    const PngSize size{image.width, image.height};
    png_image_free(&image);
    return size;
}

struct Listed {
    std::string name;
    int x, y, width, height;
    friend bool operator==(const Listed&, const Listed&) = default;
};

void PrintTo(const Listed& s, std::ostream* os) {
    *os << s.name << " " << s.x << "," << s.y << " " << s.width << "x" << s.height;
}

class CliRunTest : public testing::Test {
  protected:
    std::string file(const std::string& name) const { return (dir / name).string(); }

    int run(const std::vector<std::string>& args) {
        out.str("");
        err.str("");
        return runCli(args, out, err, false);
    }

    // The sprites as libxml2's parser reads them back from the file.
    std::vector<Listed> readAtlasWithXmllint(const std::string& xmlPath) {
        const std::string result = file("xpath.txt");
        const auto xpath = [&](const std::string& expression) {
            const std::string command = "xmllint --xpath " + shellQuoted(expression) + " " +
                                        shellQuoted(xmlPath) + " > " + shellQuoted(result) +
                                        " 2>&1";
            EXPECT_EQ(exitStatusOf(command), 0) << expression << ": " << readFile(result);
            std::string value = readFile(result);
            if (value.ends_with('\n')) value.pop_back();  // xmllint ends its output with one
            return value;
        };
        std::vector<Listed> sprites;
        const int count = std::stoi(xpath("count(/TextureAtlas/SubTexture)"));
        for (int i = 1; i <= count; ++i) {
            const std::string at = "/TextureAtlas/SubTexture[" + std::to_string(i) + "]/@";
            std::istringstream numbers(xpath("concat(" + at + "x,' '," + at + "y,' '," + at +
                                             "width,' '," + at + "height)"));
            Listed sprite{xpath("string(" + at + "name)"), 0, 0, 0, 0};
            numbers >> sprite.x >> sprite.y >> sprite.width >> sprite.height;
            sprites.push_back(sprite);
        }
        imagePath = xpath("string(/TextureAtlas/@imagePath)");
        return sprites;
    }

    static bool haveXmllint() { return exitStatusOf("command -v xmllint > /dev/null 2>&1") == 0; }

    test::TempDir tmp;
    fs::path dir = tmp.path();
    std::ostringstream out, err;
    std::string imagePath;
};

TEST_F(CliRunTest, PackArrangesDecodableImagesWarnsAboutTheRestAndSavesTheLayout) {
    if (!haveXmllint()) GTEST_SKIP() << "xmllint is not installed";
    const std::string notAnImage = file("notes.png");
    writeFile(notAnImage, "just some text, not a picture\n");

    ASSERT_EQ(run({"pack", "--quiet", "--canvas", "512", "--layout", file("level.layout"), "-o",
                   file("sheet"), kRgbaPng, notAnImage, kRgbPng, kBmp}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(err.str(),
              "vorlim-pack: warning: skipped '" + notAnImage + "': not a readable image\n");

    const PngSize size = pngSize(file("sheet.png"));
    EXPECT_EQ(size.width, 512u);
    EXPECT_EQ(size.height, 512u);

    // Rows are filled tallest first, in the order the images were given among equals.
    const std::vector<Listed> expected{
        {"basn6a08", 127, 0, 32, 32}, {"basn2c08", 159, 0, 32, 32}, {"pal8", 0, 0, 127, 64}};
    EXPECT_EQ(readAtlasWithXmllint(file("sheet.xml")), expected);
    EXPECT_EQ(imagePath, "sheet.png");

    const ElementList saved = parseLayoutText(readFile(file("level.layout")));
    ASSERT_EQ(saved.size(), 3u);
    EXPECT_EQ(saved[0].sourcePath, kRgbaPng);
    EXPECT_EQ(saved[2].sourcePath, kBmp);
    EXPECT_EQ(saved[2].width, 127.0f);

    // Exporting the saved layout gives the very same spritesheet.
    ASSERT_EQ(run({"export", file("level.layout"), "--canvas", "512", "-o", file("again.png")}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(readFile(file("again.png")), readFile(file("sheet.png")));
}

TEST_F(CliRunTest, ExportDrawsTheLayoutAndWritesNamesAnXmlParserReadsBack) {
    if (!haveXmllint()) GTEST_SKIP() << "xmllint is not installed";
    ElementList elements(4);
    const auto place = [&](std::size_t i, const std::string& name, float x, float y, float w,
                           float h, const std::string& source) {
        elements[i].tag = 1;
        elements[i].name = name;
        elements[i].x = x;
        elements[i].y = y;
        elements[i].width = w;
        elements[i].height = h;
        elements[i].sourcePath = source;
    };
    place(0, "Tom & Jerry's <best>", 10.75f, -5.5f, 64, 64, kRgbaPng);
    place(1, "tab\there\r\nline", 1000, 1000, 127, 64, kBmp);
    place(2, std::string("bell\x07") + "caf\xC3\xA9", 0, 0, 16.4f, 8, kRgbPng);
    place(3, "missing", 200, 200, 10, 10, file("gone.png"));
    writeFile(file("scene.layout"), serializeLayout(elements) + std::string("\0garbage|\r\n", 11));

    ASSERT_EQ(run({"export", file("scene.layout"), "-o", file("Scene.PNG"), "--canvas", "2048"}),
              kExitSuccess)
        << err.str();
    EXPECT_NE(err.str().find("warning: image '" + file("gone.png") + "'"), std::string::npos)
        << err.str();

    const PngSize size = pngSize(file("Scene.PNG"));
    EXPECT_EQ(size.width, 2048u);
    EXPECT_EQ(size.height, 2048u);
    const std::vector<Listed> expected{{"Tom & Jerry's <best>", 10, -5, 64, 64},
                                       {"tab\there\r\nline", 1000, 1000, 127, 64},
                                       {"bell\xEF\xBF\xBD"
                                        "caf\xC3\xA9",
                                        0, 0, 16, 8},
                                       {"missing", 200, 200, 10, 10}};
    EXPECT_EQ(readAtlasWithXmllint(file("Scene.xml")), expected);
    EXPECT_EQ(imagePath, "Scene.PNG");
}

TEST_F(CliRunTest, ExportWarnsAboutSpritesCutOffAndStrictFailsOnIt) {
    ElementList elements(2);
    for (SpriteElement& e : elements) {
        e.tag = 1;
        e.width = 32;
        e.height = 32;
        e.sourcePath = kRgbaPng;
        e.name = "s";
    }
    elements[1].x = 500;  // crosses the right edge of a 512 sheet
    writeFile(file("edge.layout"), serializeLayout(elements));

    ASSERT_EQ(run({"export", file("edge.layout"), "--canvas", "512", "-q", "-o", file("sheet")}),
              kExitSuccess)
        << err.str();
    EXPECT_EQ(err.str(),
              "vorlim-pack: warning: 1 of 2 sprites do not fit on the 512x512 sheet and are cut "
              "off at its edge\n");
    ASSERT_EQ(run({"export", file("edge.layout"), "--canvas", "1024", "-o", file("wide")}),
              kExitSuccess);
    // No warning; the one summary line of the sheet: 2 x 32 x 32 of 1024 x 1024.
    EXPECT_EQ(err.str(), "vorlim-pack: wrote '" + file("wide.png") +
                             "': 1024x1024, 2 sprites, 0.2 % filled\n");

    EXPECT_EQ(
        run({"export", file("edge.layout"), "--canvas", "512", "--strict", "-o", file("strict")}),
        kExitFailure);
    EXPECT_FALSE(fs::exists(file("strict.png")));
}

TEST_F(CliRunTest, FailuresExitWithOneAndNameTheFile) {
    writeFile(file("empty.layout"), "");
    const std::string missing = file("missing.layout");
    const std::string notAnImage = file("notes.png");
    writeFile(notAnImage, "text");
    writeFile(file("one.layout"), serializeLayout({SpriteElement{1, 0, 0, 32, 32, kRgbPng, "a"}}));

    struct Case {
        std::vector<std::string> args;
        std::string messagePart;
    };
    const std::vector<Case> cases{
        {{"export", missing, "-o", file("o")}, inQuotes(missing) + ": no such file"},
        {{"export", dir.string(), "-o", file("o")}, "it is a folder"},
        {{"export", file("empty.layout"), "-o", file("o")}, "holds no sprites"},
        {{"pack", "-o", file("o"), notAnImage}, "none of the images"},
        {{"export", file("one.layout"), "-o", file("no/such/dir/o")},
         inQuotes(file("no/such/dir/o.png"))},
        {{"pack", "--layout", file("no/dir/l.layout"), "-o", file("o"), kRgbPng},
         inQuotes(file("no/dir/l.layout"))},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(run(c.args), kExitFailure) << c.messagePart;
        EXPECT_NE(err.str().find(c.messagePart), std::string::npos) << err.str();
        EXPECT_TRUE(err.str().ends_with("\n"));
    }
}

TEST_F(CliRunTest, PngOptionsChangeTheFileButNotThePixelsAndJobsChangeNothing) {
    const std::vector<std::string> images{kRgbaPng, kRgbPng, kBmp};
    const auto pack = [&](const std::string& name, std::vector<std::string> options) {
        std::vector<std::string> args{"pack", "--canvas", "512", "-o", file(name)};
        args.insert(args.end(), options.begin(), options.end());
        args.insert(args.end(), images.begin(), images.end());
        EXPECT_EQ(run(args), kExitSuccess) << name << ": " << err.str();
        return readFile(file(name));
    };
    const std::string oneJob = pack("one.png", {"-j", "1"});
    EXPECT_EQ(pack("default.png", {}), oneJob);
    EXPECT_EQ(pack("three.png", {"--jobs", "3"}), oneJob);
    const std::string stored = pack("stored.png", {"--png-level", "0", "-j", "2"});
    const std::string adaptive = pack("adaptive.png", {"--png-filter", "adaptive"});
    const std::string smallest = pack("smallest.png", {"--png-filter", "smallest"});
    const std::string optimized = pack("optimized.png", {"--png-optimize"});
    EXPECT_GT(stored.size(), 512u * 512 * 4);
    EXPECT_LE(optimized.size(), smallest.size());
    EXPECT_NE(adaptive, oneJob);
    EXPECT_EQ(smallest.size(), std::min(adaptive.size(), oneJob.size()));

    const std::optional<Image> pixels = loadImageFile(file("one.png"));
    ASSERT_TRUE(pixels);
    for (const char* name : {"stored.png", "adaptive.png", "smallest.png", "optimized.png"}) {
        const std::optional<Image> other = loadImageFile(file(name));
        ASSERT_TRUE(other) << name;
        EXPECT_EQ(other->pixels, pixels->pixels) << name;
    }
}

TEST_F(CliRunTest, ExecutableReportsExitStatuses) {
    const std::string exe = shellQuoted(VORLIM_PACK_EXECUTABLE);
    const std::string quiet = " > " + shellQuoted(file("log.txt")) + " 2>&1";
    EXPECT_EQ(exitStatusOf(exe + " --version" + quiet), 0);
    EXPECT_EQ(readFile(file("log.txt")), "vorlim-pack 1.2.0\n");
    EXPECT_EQ(exitStatusOf(exe + " pack --canvas 300 -o x a.png" + quiet), 2);
    EXPECT_EQ(exitStatusOf(exe + " export " + shellQuoted(file("none.layout")) + " -o x" + quiet),
              1);
    EXPECT_EQ(
        exitStatusOf(exe + " pack -o " + shellQuoted(file("s")) + " " + shellQuoted(kBmp) + quiet),
        0);
    EXPECT_EQ(pngSize(file("s.png")).width, 1024u);
    EXPECT_TRUE(fs::exists(file("s.xml")));
}

}  // namespace
}  // namespace vorlim::cli
