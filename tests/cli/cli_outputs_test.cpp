// What vorlim-pack writes and says about its outputs: file names that are not UTF-8, the reasons
// and lengths of its messages.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli.h"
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
    ASSERT_EQ(run({"export", dir.file("packed.layout"), "-o", dir.file("exported")}), kExitSuccess)
        << err;
    EXPECT_EQ(err, "") << "every image of the layout is read";
    EXPECT_EQ(test::readFileBytes(dir.file("exported.png")),
              test::readFileBytes(dir.file("packed.png")));
    std::string xml = test::readFileText(dir.file("exported.xml"));
    xml.replace(xml.find("exported.png"), 12, "packed.png");
    EXPECT_EQ(xml, test::readFileText(dir.file("packed.xml")));
    EXPECT_NE(xml.find("name=\"h\uFFFDros\uFFFD\""), std::string::npos) << xml;
}

}  // namespace
}  // namespace vorlim::cli
