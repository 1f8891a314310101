#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "app/auto_arrange.h"
#include "document/editor.h"

namespace vorlim {
namespace {

struct Size {
    float width;
    float height;
};

struct Place {
    float x;
    float y;
};

struct ArrangeCase {
    std::string name;
    int canvasWidth;
    std::vector<Size> sizes;    // in list order
    std::vector<Place> places;  // expected, in list order
};

class ArrangeTable : public testing::TestWithParam<ArrangeCase> {};

TEST_P(ArrangeTable, PlacesSpritesInRows) {
    const ArrangeCase& c = GetParam();
    Editor editor;
    editor.doc.canvasWidth = c.canvasWidth;
    editor.doc.canvasHeight = c.canvasWidth;
    for (const Size& s : c.sizes) {
        SpriteElement e;
        e.tag = 1;
        e.x = 777;
        e.y = -5;
        e.width = s.width;
        e.height = s.height;
        editor.doc.elements.push_back(e);
    }
    autoArrange(editor);
    ASSERT_EQ(editor.doc.elements.size(), c.places.size());
    for (std::size_t i = 0; i < c.places.size(); ++i) {
        const SpriteElement& e = editor.doc.elements[i];
        EXPECT_EQ(e.x, c.places[i].x) << "sprite " << i;
        EXPECT_EQ(e.y, c.places[i].y) << "sprite " << i;
        EXPECT_EQ(e.width, c.sizes[i].width) << "sizes stay";
        EXPECT_EQ(e.height, c.sizes[i].height) << "sizes stay";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Examples, ArrangeTable,
    testing::Values(ArrangeCase{"TallestFirstStableAndWrapping",
                                1024,
                                {{300, 200}, {800, 100}, {300, 200}},
                                {{0, 0}, {0, 200}, {300, 0}}},
                    ArrangeCase{"EndingExactlyAtTheLimitStaysInRow",
                                1024,
                                {{512, 50}, {512, 50}, {512, 50}},
                                {{0, 0}, {512, 0}, {0, 50}}},
                    ArrangeCase{"WiderThanCanvasGetsItsOwnRow",
                                512,
                                {{100, 80}, {900, 60}, {50, 40}},
                                {{0, 0}, {0, 80}, {0, 140}}},
                    ArrangeCase{"FirstOfRowNeverWraps", 512, {{2000, 10}}, {{0, 0}}},
                    ArrangeCase{"EqualHeightsKeepListOrder",
                                512,
                                {{200, 30}, {200, 30}, {200, 30}, {200, 30}, {200, 30}},
                                {{0, 0}, {200, 0}, {0, 30}, {200, 30}, {0, 60}}},
                    ArrangeCase{"FractionalWidthsAreNotSnapped",
                                1024,
                                {{100.5f, 20}, {100.25f, 20}, {10, 20}},
                                {{0, 0}, {100.5f, 0}, {200.75f, 0}}},
                    ArrangeCase{"RowsGoOnBelowTheCanvas",
                                512,
                                {{400, 300}, {400, 300}, {400, 300}},
                                {{0, 0}, {0, 300}, {0, 600}}},
                    ArrangeCase{"RowHeightIsItsFirstSprite",
                                512,
                                {{300, 10}, {300, 90}, {300, 50}},
                                {{0, 140}, {0, 0}, {0, 90}}}),
    [](const testing::TestParamInfo<ArrangeCase>& p) { return p.param.name; });

// Records each refresh together with how many snapshots existed at that moment.
class RecordingViews : public EditorViews {
  public:
    explicit RecordingViews(const Editor& editor) : editor_(editor) {}
    void rebuildSpriteList() override { record("rebuildSpriteList"); }
    void showProperties(int index) override {
        record("showProperties(" + std::to_string(index) + ")");
    }
    void redrawCanvas() override { record("redrawCanvas"); }
    void setScrollExtent(int w, int h) override {
        record("setScrollExtent(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    std::vector<std::string> calls;

  private:
    void record(const std::string& call) {
        calls.push_back(call + "@" + std::to_string(editor_.history.undoStack.size()));
    }
    const Editor& editor_;
};

TEST(AutoArrange, RefreshesInOrderThenRecordsOneSnapshot) {
    Editor editor;
    RecordingViews views(editor);
    editor.setViews(&views);
    for (float h : {100.0f, 300.0f}) {
        SpriteElement e;
        e.tag = 1;
        e.width = 700;
        e.height = h;
        editor.doc.elements.push_back(e);
    }
    editor.doc.selectedIndex = 1;
    editor.doc.elements[1].selected = 1;

    autoArrange(editor);

    const std::vector<std::string> expected = {"setScrollExtent(1024,1024)@0", "redrawCanvas@0",
                                               "showProperties(1)@0", "rebuildSpriteList@0"};
    EXPECT_EQ(views.calls, expected);
    EXPECT_EQ(editor.history.undoStack.size(), 1u);
    EXPECT_EQ(editor.doc.selectedIndex, 1);
    EXPECT_EQ(editor.doc.elements[1].selected, 1);
    EXPECT_EQ(editor.doc.elements[0].y, 300.0f);
}

TEST(AutoArrange, ExtentReachesRowsBelowTheCanvas) {
    Editor editor;
    RecordingViews views(editor);
    editor.setViews(&views);
    editor.doc.canvasWidth = editor.doc.canvasHeight = 512;
    for (int i = 0; i < 3; ++i) {
        SpriteElement e;
        e.width = 400.5f;
        e.height = 300;
        editor.doc.elements.push_back(e);
    }
    autoArrange(editor);
    ASSERT_FALSE(views.calls.empty());
    EXPECT_EQ(views.calls.front(), "setScrollExtent(512,900)@0");
}

TEST(AutoArrange, EmptyListDoesNothing) {
    Editor editor;
    RecordingViews views(editor);
    editor.setViews(&views);
    autoArrange(editor);
    EXPECT_TRUE(views.calls.empty());
    EXPECT_TRUE(editor.history.undoStack.empty());
}

TEST(AutoArrange, NanHeightSortsLastWithoutDisturbingTheRest) {
    Editor editor;
    for (float h : {NAN, 10.0f, 50.0f}) {
        SpriteElement e;
        e.width = 100;
        e.height = h;
        editor.doc.elements.push_back(e);
    }
    autoArrange(editor);
    const ElementList& el = editor.doc.elements;
    EXPECT_EQ(el[2].x, 0.0f);
    EXPECT_EQ(el[1].x, 100.0f);
    EXPECT_EQ(el[0].x, 200.0f);
    EXPECT_EQ(el[0].y, 0.0f);
}

TEST(AutoArrange, ANonFiniteWidthDoesNotCarryIntoLaterPlaces) {
    for (float bad : {NAN, -INFINITY}) {
        Editor editor;
        for (float w : {100.0f, bad, 300.0f}) {
            SpriteElement e;
            e.width = w;
            e.height = 10;
            editor.doc.elements.push_back(e);
        }
        autoArrange(editor);
        const ElementList& el = editor.doc.elements;
        EXPECT_EQ(el[1].x, 100.0f) << bad;
        EXPECT_EQ(el[2].x, 100.0f) << bad;
        EXPECT_EQ(el[2].y, 0.0f) << bad;
    }
}

TEST(AutoArrange, RunningTwiceGivesTheSamePlaces) {
    Editor editor;
    for (float h : {40.0f, 90.0f, 40.0f, 70.0f}) {
        SpriteElement e;
        e.width = 450;
        e.height = h;
        editor.doc.elements.push_back(e);
    }
    autoArrange(editor);
    const ElementList first = editor.doc.elements;
    autoArrange(editor);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_EQ(editor.doc.elements[i].x, first[i].x);
        EXPECT_EQ(editor.doc.elements[i].y, first[i].y);
    }
    EXPECT_EQ(editor.history.undoStack.size(), 2u);
}

}  // namespace
}  // namespace vorlim
