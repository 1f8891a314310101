#include "canvas/canvas_view.h"

#include <gtest/gtest.h>

#include <string>

namespace vorlim {
namespace {

std::string nameOf(Zoom zoom) {
    return std::to_string(zoom.numerator) + "/" + std::to_string(zoom.denominator);
}

TEST(CanvasView, StepsRunFromOneSixteenthToSixteenAndStopAtTheEnds) {
    EXPECT_EQ(kZoomSteps[0], (Zoom{1, 16}));
    EXPECT_EQ(kZoomSteps[kActualSizeStep], (Zoom{1, 1}));
    EXPECT_EQ(kZoomSteps[kZoomStepCount - 1], (Zoom{16, 1}));
    for (int step = 1; step < kZoomStepCount; ++step) {
        const Zoom lower = kZoomSteps[step - 1], upper = kZoomSteps[step];
        EXPECT_LT(lower.numerator * upper.denominator, upper.numerator * lower.denominator);
        EXPECT_EQ(zoomInStep(step - 1), step);
        EXPECT_EQ(zoomOutStep(step), step - 1);
    }
    EXPECT_EQ(zoomInStep(kZoomStepCount - 1), kZoomStepCount - 1);
    EXPECT_EQ(zoomOutStep(0), 0);
}

struct MappingCase {
    Zoom zoom;
    int view;
    int scroll;
    int canvas;
};

// The canvas pixel under a view pixel, with the view scrolled, negative positions included.
TEST(CanvasView, ViewPixelToCanvasPixelAndBack) {
    const MappingCase cases[] = {
        {{1, 1}, 0, 0, 0},       {{1, 1}, 37, 100, 137},   {{1, 1}, -5, 0, -5},
        {{2, 1}, 3, 0, 1},       {{2, 1}, 3, 100, 51},     {{2, 1}, -1, 0, -1},
        {{4, 1}, 399, 1, 100},   {{16, 1}, 15, 0, 0},      {{16, 1}, 16, 0, 1},
        {{16, 1}, -17, 0, -2},   {{1, 2}, 3, 0, 6},        {{1, 2}, 3, 10, 26},
        {{1, 16}, 255, 0, 4080}, {{1, 16}, -1, 0, -16},    {{2, 3}, 1, 0, 1},
        {{2, 3}, 2, 0, 3},       {{2, 3}, 3, 0, 4},        {{2, 3}, 100, 33, 199},
        {{1, 3}, 10, 0, 30},     {{1, 4}, 1000, 24, 4096}, {{3, 1}, 5, 1, 2},
    };
    for (const MappingCase& c : cases) {
        const std::string where = nameOf(c.zoom) + " view " + std::to_string(c.view) + " scroll " +
                                  std::to_string(c.scroll);
        EXPECT_EQ(canvasPixelAt(c.view, c.scroll, c.zoom), c.canvas) << where;
        // Back: the first view pixel showing that canvas pixel, and before it only lower ones.
        const int first = viewPixelOf(c.canvas, c.scroll, c.zoom);
        EXPECT_LE(first, c.view) << where;
        EXPECT_EQ(canvasPixelAt(first, c.scroll, c.zoom), c.canvas) << where;
        EXPECT_LT(canvasPixelAt(first - 1, c.scroll, c.zoom), c.canvas) << where;
    }
}

TEST(CanvasView, ZoomedLengthsCountPartlyCoveredPixels) {
    const struct {
        int length;
        Zoom zoom;
        int zoomed;
    } cases[] = {{1024, {1, 1}, 1024},   {1024, {2, 3}, 683},
                 {512, {1, 3}, 171},     {4096, {1, 16}, 256},
                 {4096, {16, 1}, 65536}, {1030, {1, 16}, 65},
                 {0, {4, 1}, 0},         {2147483647, {16, 1}, 2147483647}};
    for (const auto& c : cases) {
        EXPECT_EQ(zoomedLength(c.length, c.zoom), c.zoomed) << c.length << " " << nameOf(c.zoom);
    }
}

// A zoom about a point puts the same canvas position back under the same view pixel.
TEST(CanvasView, ScrollKeepingAPointPutsItBackUnderTheView) {
    for (int from = 0; from < kZoomStepCount; ++from) {
        for (int to = 0; to < kZoomStepCount; ++to) {
            const Zoom a = kZoomSteps[from], b = kZoomSteps[to];
            const int view = 321, scroll = 1000;
            const double point = canvasPointAt(view, scroll, a);
            const int newScroll = scrollKeeping(point, view, b);
            // Within half a screen pixel, in canvas pixels.
            const double tolerance = 0.5 * b.denominator / b.numerator + 1e-9;
            EXPECT_NEAR(canvasPointAt(view, newScroll, b), point, tolerance)
                << nameOf(a) << " -> " << nameOf(b);
        }
    }
}

TEST(CanvasView, RectsMapOutwardSoNothingChangedIsMissed) {
    const struct {
        PixelRect canvas;
        Zoom zoom;
        PixelRect zoomed;
    } cases[] = {
        {{10, 20, 5, 7}, {1, 1}, {10, 20, 5, 7}},    {{10, 20, 5, 7}, {4, 1}, {40, 80, 20, 28}},
        {{10, 20, 5, 7}, {1, 4}, {2, 5, 2, 2}},      {{3, 3, 1, 1}, {2, 3}, {2, 2, 1, 1}},
        {{-8, -8, 16, 16}, {1, 16}, {-1, -1, 2, 2}}, {{0, 0, 0, 5}, {2, 1}, {}},
    };
    for (const auto& c : cases) {
        const PixelRect zoomed = zoomedRectOf(c.canvas, c.zoom);
        EXPECT_EQ(zoomed, c.zoomed) << nameOf(c.zoom);
        if (c.canvas.empty()) continue;
        // Every canvas pixel of the zoomed rect's cover lies around the canvas rect.
        const PixelRect back = canvasRectOf(zoomed, c.zoom);
        EXPECT_EQ(back.intersected(c.canvas), c.canvas) << nameOf(c.zoom);
    }
}

TEST(CanvasView, FitPicksTheLargestStepThatShowsTheWholeCanvas) {
    const struct {
        std::string name;
        int canvas;
        int extent;
        ViewSpace view;
        Zoom fit;
    } cases[] = {
        {"512 in the start view", 512, 512, {1045, 738, 15}, {1, 1}},
        {"1024 in the start view", 1024, 1024, {1045, 738, 15}, {2, 3}},
        {"2048 in the start view", 2048, 2048, {1045, 738, 15}, {1, 3}},
        {"4096 in the start view", 4096, 4096, {1045, 738, 15}, {1, 8}},
        {"4096 in a large view", 4096, 4096, {2000, 1100, 15}, {1, 4}},
        {"512 in a large view", 512, 512, {2000, 1100, 15}, {2, 1}},
        {"exactly fits", 1024, 1024, {1024, 1024, 15}, {1, 1}},
        {"sprites beyond the canvas bring a scroll bar", 1024, 1100, {1024, 1024, 15}, {2, 3}},
        {"nothing fits", 4096, 4096, {100, 100, 15}, {1, 16}},
        {"a collapsed view", 1024, 1024, {0, 0, 15}, {1, 16}},
    };
    for (const auto& c : cases) {
        const int step = fitCanvasStep(c.canvas, c.canvas, c.extent, c.extent, c.view);
        EXPECT_EQ(kZoomSteps[step], c.fit) << c.name << ": got " << nameOf(kZoomSteps[step]);
    }
}

TEST(CanvasView, HandleReachIsTwelveScreenPixelsAwayFromActualSize) {
    const struct {
        Zoom zoom;
        double reach;
    } cases[] = {{{1, 16}, 192}, {{1, 8}, 96}, {{1, 4}, 48}, {{1, 3}, 36}, {{1, 2}, 24},
                 {{2, 3}, 18},   {{1, 1}, 12}, {{2, 1}, 6},  {{3, 1}, 4},  {{4, 1}, 3},
                 {{8, 1}, 1.5},  {{16, 1}, 1}, {{24, 1}, 1}};
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(handleReach(c.zoom), c.reach) << nameOf(c.zoom);
}

}  // namespace
}  // namespace vorlim
