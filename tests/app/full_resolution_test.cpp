#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "app_fixture.h"
#include "image/png/png_writer.h"

namespace vorlim::testing {
namespace {

constexpr int kWidth = 300;
constexpr int kHeight = 200;

Rgba8 checkerAt(int x, int y) {
    return (x + y) % 2 == 0 ? Rgba8{240, 30, 30, 255} : Rgba8{30, 30, 240, 255};
}

class FullResolutionTest : public AppTest {
  protected:
    // A 300 x 200 image of one-pixel detail, added at its natural size at (0, 0).
    void SetUp() override {
        AppTest::SetUp();
        Image image = *Image::create(kWidth, kHeight);
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) image.setPixel(x, y, checkerAt(x, y));
        }
        ASSERT_TRUE(writePngFile(image, pathOf("detail.png")));
        addFiles({pathOf("detail.png")});
        ASSERT_EQ(doc().elements.size(), 1u);
        // Unselected, so that no frame or handle covers the pixels.
        doc().elements[0].selected = 0;
        doc().selectedIndex = -1;
        app.editor().views().redrawCanvas();
    }

    // Waits for the worker's wake-up and delivers it, as the event loop would.
    bool deliverWhenReady(FakePlatform& platform, Application& application) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (platform.backgroundPosts.load() == 0) {
            if (std::chrono::steady_clock::now() > until) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        platform.backgroundPosts = 0;
        Event ready;
        ready.kind = EventKind::Background;
        return application.handleEvent(ready);
    }

    // Inside a margin, where a selected sprite's frame and handles do not reach.
    bool showsTheSourcePixels(const FakePlatform& platform) {
        for (int y = 5; y < kHeight - 5; ++y) {
            for (int x = 5; x < kWidth - 5; ++x) {
                if (platform.shownPicture->pixel(x, y) != checkerAt(x, y)) return false;
            }
        }
        return true;
    }
};

TEST_F(FullResolutionTest, OnDrawsTheSourcesOwnPixelsOffThePreviewAgain) {
    const Image preview = *fake.shownPicture;
    EXPECT_FALSE(showsTheSourcePixels(fake));  // the preview is 128 pixels wide

    send(FakePlatform::menu(kCommandFullResolution));
    EXPECT_TRUE(fake.menuChecked[kCommandFullResolution]);
    EXPECT_EQ(fake.shownPicture->pixels, preview.pixels);  // until the sharp picture is ready
    ASSERT_TRUE(deliverWhenReady(fake, app));
    EXPECT_TRUE(showsTheSourcePixels(fake));
    // Moving keeps the size: the sharp picture is drawn at once.
    doc().elements[0].x = 40;
    app.editor().views().redrawCanvas();
    EXPECT_EQ(fake.shownPicture->pixel(40, 0), checkerAt(0, 0));
    EXPECT_EQ(fake.shownPicture->pixel(41, 0), checkerAt(1, 0));
    doc().elements[0].x = 0;
    app.editor().views().redrawCanvas();

    send(FakePlatform::menu(kCommandFullResolution));
    EXPECT_FALSE(fake.menuChecked[kCommandFullResolution]);
    EXPECT_EQ(fake.shownPicture->pixels, preview.pixels);
}

TEST_F(FullResolutionTest, TheChoiceIsKeptForTheNextRun) {
    send(FakePlatform::menu(kCommandFullResolution));
    FakePlatform restarted;
    restarted.storedSettings = fake.storedSettings;
    Application again(restarted);
    ASSERT_TRUE(again.start());
    EXPECT_TRUE(restarted.menuChecked[kCommandFullResolution]);
    restarted.openManyAnswers.push_back({pathOf("detail.png")});
    again.handleEvent(FakePlatform::click(addButton));
    ASSERT_TRUE(deliverWhenReady(restarted, again));
    EXPECT_TRUE(showsTheSourcePixels(restarted));
}

}  // namespace
}  // namespace vorlim::testing
