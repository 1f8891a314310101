// Replays every input the fuzzers ever failed on through the same entry points, with the same
// invariants, so a fixed reader stays fixed.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <variant>

#include "cli/cli.h"
#include "cli/command_line.h"
#include "document/layout_text.h"
#include "image/codecs/image_codecs.h"
#include "project/project_file.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

namespace fs = std::filesystem;

const fs::path kRegressions = fs::path(VORLIM_TEST_DATA_DIR) / "fuzz-regressions";

std::vector<fs::path> inputsOf(const std::string& prefix) {
    std::vector<fs::path> files;
    for (const auto& folder : fs::directory_iterator(kRegressions)) {
        if (!folder.path().filename().string().starts_with(prefix)) continue;
        for (const auto& file : fs::directory_iterator(folder)) files.push_back(file.path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

bool sameSprites(const ElementList& a, const ElementList& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].tag != b[i].tag || a[i].name != b[i].name || a[i].sourcePath != b[i].sourcePath ||
            (a[i].lockAspect != 0) != (b[i].lockAspect != 0))
            return false;
    }
    return true;
}

TEST(FuzzRegressions, EveryFolderBelongsToAReplayedEntryPoint) {
    for (const auto& folder : fs::directory_iterator(kRegressions)) {
        const std::string name = folder.path().filename().string();
        EXPECT_TRUE(name.starts_with("decode_") || name == "layout_text" ||
                    name == "command_line" || name == "project_file")
            << name << " is not replayed by any test";
    }
}

TEST(FuzzRegressions, ImagesDecodeToWholeImagesOrToNothing) {
    const auto inputs = inputsOf("decode_");
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        const std::vector<std::uint8_t> bytes = test::readFileBytes(input.string());
        ASSERT_FALSE(bytes.empty()) << input;
        const std::optional<Image> image = decodeImage(bytes);
        if (!image) continue;
        EXPECT_GT(image->width, 0) << input;
        EXPECT_GT(image->height, 0) << input;
        EXPECT_EQ(image->pixels.size(), static_cast<std::size_t>(image->width) * image->height * 4)
            << input;
    }
}

TEST(FuzzRegressions, ProjectFilesAreReadOrRefusedWithAReason) {
    for (const fs::path& input : inputsOf("project_file")) {
        const auto project = parseProjectText(test::readFileText(input.string()), "proj");
        if (!project) {
            EXPECT_FALSE(project.failure().message.empty()) << input;
            continue;
        }
        const auto written = projectFileText(*project, "proj");
        if (written) {
            EXPECT_TRUE(parseProjectText(*written, "proj").ok()) << input;
        }
    }
}

TEST(FuzzRegressions, LayoutTextSurvivesAWriteAndARead) {
    for (const fs::path& input : inputsOf("layout_text")) {
        const std::string text = test::readFileText(input.string());
        ElementList first = parseLayoutText(text);
        const std::string written = serializeLayout(first);
        EXPECT_TRUE(std::all_of(written.begin(), written.end(), [](char c) {
            return static_cast<unsigned char>(c) <= 0x7f;
        })) << input;
        EXPECT_TRUE(sameSprites(first, parseLayoutText(written))) << input;

        for (auto& element : first) element.sourcePath.clear();
        Editor editor;
        loadLayoutText(editor, serializeLayout(first));
        EXPECT_TRUE(sameSprites(editor.doc.elements, first)) << input;
        EXPECT_TRUE(editor.doc.imageCache.empty()) << input;
    }
}

std::vector<std::string> argumentsOf(const std::string& bytes) {
    std::vector<std::string> args(1);
    for (char c : bytes) {
        if (c == '\0') {
            args.emplace_back();
        } else {
            args.back().push_back(c);
        }
    }
    return args;
}

TEST(FuzzRegressions, UsageErrorsAreOneLineAndExitWithTwo) {
    const auto inputs = inputsOf("command_line");
    ASSERT_FALSE(inputs.empty());
    for (const fs::path& input : inputs) {
        const std::vector<std::string> args = argumentsOf(test::readFileText(input.string()));
        const auto parsed = cli::parseCommandLine(args);
        const auto* error = std::get_if<cli::UsageError>(&parsed);
        // Only usage errors are replayed: anything else would run a command on the disk.
        if (!error) continue;
        EXPECT_FALSE(error->message.empty()) << input;
        EXPECT_EQ(error->message.find('\n'), std::string::npos) << input;

        std::ostringstream out, err;
        EXPECT_EQ(cli::runCli(args, out, err, false), cli::kExitUsage) << input;
        const std::string message = err.str();
        ASSERT_TRUE(message.ends_with("\n")) << input;
        EXPECT_EQ(message.find('\n'), message.size() - 1) << input;
    }
}

}  // namespace
}  // namespace vorlim
