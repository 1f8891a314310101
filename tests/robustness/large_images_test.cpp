// Many large images: only what the sheets need is held for the whole run, and a run that runs
// out of memory says so and fails.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "atlas/image_set.h"
#include "cli/cli.h"
#include "support/child_decode.h"
#include "support/hostile_images.h"
#include "support/test_files.h"

namespace vorlim {
namespace {

#if defined(__SANITIZE_THREAD__)
constexpr bool kThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool kThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool kThreadSanitizer = false;
#endif

// A blank fax TIFF of side x side: a few kilobytes that decode to side * side * 4 bytes.
std::string writeFax(const test::TempDir& dir, const std::string& name, std::uint32_t side) {
    const test::FileBytes tiff =
        test::faxTiff(test::FaxCoding::T6, side, test::FileBytes(side / 8, 0xFF));
    const std::string path = dir.file(name);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(tiff.data()),
               static_cast<std::streamsize>(tiff.size()));
    return path;
}

// The run's exit status and whether its messages hold `said`, in a child process.
test::ChildDecode packInChild(const std::vector<std::string>& args, const std::string& said,
                              int status) {
    return test::runInChild([&] {
        std::ostringstream out, err;
        const int ended = cli::runCli(args, out, err, false);
        return test::ChildDecode{ended == status && err.str().find(said) != std::string::npos};
    });
}

TEST(LargeImages, OnlyTheRegionsTheSheetsShowAreHeldForTheWholeRun) {
    constexpr std::uint32_t kSide = 8192;  // 256 MiB decoded
    constexpr long kPictureKb = long{kSide} * kSide * 4 / 1024;
    test::TempDir dir;
    std::vector<std::string> args = {"pack", "-j", "1", "-o", dir.file("sheet")};
    for (int i = 0; i < 4; ++i)
        args.push_back(writeFax(dir, "fax" + std::to_string(i) + ".tif", kSide));
    const test::ChildDecode outcome = packInChild(args, "", cli::kExitSuccess);
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_TRUE(outcome.decoded);
    // One picture in flight and the 1024 x 1024 sheet; holding all three would take three.
    EXPECT_LT(outcome.peakGrowthKb,
              kPictureKb * 3 / 2 + test::sanitizerShadowKb(std::uint64_t{kPictureKb} * 1024 * 2));
}

TEST(LargeImages, MemoryThatRunsOutIsSaidAndFailsTheRun) {
    if (test::kAddressSanitizer || kThreadSanitizer) {
        GTEST_SKIP() << "the sanitizers take address space of their own";
    }
    test::TempDir dir;
    const std::string fax = writeFax(dir, "fax.tif", 16384);  // 1 GiB decoded
    const std::string small = writeFax(dir, "small.tif", 64);
    const test::ChildDecode outcome = test::runInChild([&] {
        // Room for what the process has, and half a gigabyte more.
        std::ifstream status("/proc/self/statm");
        std::uint64_t pages = 0;
        status >> pages;
        const rlimit limit{pages * 4096 + (std::uint64_t{512} << 20),
                           pages * 4096 + (std::uint64_t{512} << 20)};
        if (setrlimit(RLIMIT_AS, &limit) != 0) return test::ChildDecode{false};
        std::ostringstream out, err;
        const int ended =
            cli::runCli({"pack", "-j", "1", "-o", dir.file("sheet"), small, fax}, out, err, false);
        const bool said =
            err.str() == "vorlim-pack: memory ran out while reading the image '" + fax + "'\n";
        return test::ChildDecode{ended == cli::kExitFailure && said};
    });
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_TRUE(outcome.decoded);
    EXPECT_EQ(dir.entries(), (std::vector<std::string>{"fax.tif", "small.tif"}));
}

// A sprite whose region in the base variant must grow to a gigabyte to match its @2x one: the
// memory that runs out is a failure of the run, not a refusal of what was asked.
TEST(LargeImages, MemoryThatRunsOutPlacingTheVariantsIsAFailure) {
    if (test::kAddressSanitizer || kThreadSanitizer) {
        GTEST_SKIP() << "the sanitizers take address space of their own";
    }
    constexpr int kSide = 16384;  // 1 GiB at 4 bytes a pixel
    AtlasRequest request;
    request.variants = {{"", 1}, {"@2x", 2}};
    ImageSetPlan plan;
    plan.ratios = {1, 2};
    plan.largestRatio = 2;
    LoadedSprite sprite;
    sprite.name = "huge";
    SpriteImage base;
    base.width = kSide;
    base.height = kSide;
    base.region = {0, 0, 1, 1};
    base.pixels = std::make_shared<const Image>(*Image::create(1, 1));
    SpriteImage large;
    large.width = 2 * kSide;
    large.height = 2 * kSide;
    large.region = {0, 0, 2 * kSide, 2 * kSide};  // no pixels: decoded again for its sheet
    sprite.images = {base, large};
    const test::ChildDecode outcome = test::runInChild([&] {
        std::ifstream status("/proc/self/statm");
        std::uint64_t pages = 0;
        status >> pages;
        const rlimit limit{pages * 4096 + (std::uint64_t{512} << 20),
                           pages * 4096 + (std::uint64_t{512} << 20)};
        if (setrlimit(RLIMIT_AS, &limit) != 0) return test::ChildDecode{false};
        std::vector<LoadedSprite> sprites = {sprite};
        const auto aligned = alignForImageSet(sprites, request, plan);
        return test::ChildDecode{!aligned && aligned.failure().kind == AtlasFailureKind::Failed &&
                                 aligned.failure().message ==
                                     "memory ran out while placing the variants of 'huge'"};
    });
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_TRUE(outcome.decoded);
}

}  // namespace
}  // namespace vorlim
