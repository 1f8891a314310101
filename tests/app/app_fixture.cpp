#include "app_fixture.h"

#include <fstream>

#include "image/png/png_writer.h"

namespace vorlim::testing {

void AppTest::SetUp() {
    ASSERT_TRUE(app.start());
    fake.calls.clear();
}

std::string AppTest::writePng(const std::string& name, int width, int height, Rgba8 colour) {
    std::optional<Image> image = Image::create(width, height);
    EXPECT_TRUE(image.has_value());
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) image->setPixel(x, y, colour);
    }
    const std::string path = pathOf(name);
    EXPECT_TRUE(writePngFile(*image, path));
    return path;
}

std::string AppTest::writeBytes(const std::string& name, const std::string& bytes) {
    const std::string path = pathOf(name);
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
}

void AppTest::addFiles(const std::vector<std::string>& paths) {
    fake.openManyAnswers.push_back(paths);
    send(FakePlatform::click(addButton));
}

std::vector<std::string> AppTest::rowTexts() {
    std::vector<std::string> texts;
    for (const FakePlatform::Row& row : fake.at(spriteList).rows) texts.push_back(row.text);
    return texts;
}

}  // namespace vorlim::testing
