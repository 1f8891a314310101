// The editor's word when memory runs out while an image is added.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <fstream>
#include <string>

#include "app_fixture.h"
#include "support/child_decode.h"
#include "support/hostile_images.h"

namespace vorlim::testing {
namespace {

using AppMemory = AppTest;

TEST_F(AppMemory, AnImageForWhichMemoryRanOutIsNotAddedAndTheEditorSaysSo) {
    if (test::kAddressSanitizer) GTEST_SKIP() << "the sanitizer takes address space of its own";
    const std::string small = writePng("small.png", 10, 10);
    // A blank fax TIFF of 2 KB that decodes to 1 GiB.
    const test::FileBytes tiff =
        test::faxTiff(test::FaxCoding::T6, 16384, test::FileBytes(16384 / 8, 0xFF));
    const std::string fax =
        writeBytes("fax.tif", std::string(reinterpret_cast<const char*>(tiff.data()), tiff.size()));
    const test::ChildDecode outcome = test::runInChild([&] {
        // Room for what the process has, and half a gigabyte more.
        std::ifstream status("/proc/self/statm");
        std::uint64_t pages = 0;
        status >> pages;
        const std::uint64_t bytes = pages * 4096 + (std::uint64_t{512} << 20);
        const rlimit limit{bytes, bytes};
        if (setrlimit(RLIMIT_AS, &limit) != 0) return test::ChildDecode{false};
        addFiles({small, fax});
        const bool said = fake.messages.size() == 1 && fake.messages[0].title == "Error" &&
                          fake.messages[0].text ==
                              "Memory ran out while reading '" + fax + "'; it was not added.";
        // Nor is it reported among the unreadable files.
        const bool notSkipped =
            fake.status[StatusField::Message].find("fax.tif") == std::string::npos;
        return test::ChildDecode{said && notSkipped && doc().elements.size() == 1};
    });
    ASSERT_GE(outcome.peakGrowthKb, 0) << "the child did not report";
    EXPECT_TRUE(outcome.decoded);
}

}  // namespace
}  // namespace vorlim::testing
