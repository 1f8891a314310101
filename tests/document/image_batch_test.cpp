#include "document/image_batch.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "document/image_import.h"
#include "document/layout_text.h"
#include "document/undo.h"
#include "document_test_support.h"
#include "support/thread_limit.h"

namespace vorlim {
namespace {

using testing::TempDir;

// What an import leaves that anyone could see.
struct ImportOutcome {
    bool added = false;
    std::vector<std::string> skipped;
    std::vector<std::string> spriteLines;  // path, name, size and selection of every sprite
    std::int32_t selectedIndex = -1;
    std::vector<std::string> cachedPaths;
    bool operator==(const ImportOutcome&) const = default;
};

ImportOutcome outcomeOf(const Editor& editor, bool added, std::vector<std::string> skipped) {
    ImportOutcome outcome{added, std::move(skipped), {}, editor.doc.selectedIndex, {}};
    for (const SpriteElement& e : editor.doc.elements) {
        outcome.spriteLines.push_back(e.sourcePath + " " + e.name + " " + std::to_string(e.width) +
                                      "x" + std::to_string(e.height) +
                                      (e.selected ? " selected" : ""));
    }
    for (const auto& [path, entry] : editor.doc.imageCache) {
        outcome.cachedPaths.push_back(path + (entry.thumbnail ? " preview" : ""));
    }
    std::sort(outcome.cachedPaths.begin(), outcome.cachedPaths.end());
    return outcome;
}

struct ImportCase {
    std::string name;
    std::vector<std::string> files;  // "name:WxH" a PNG, "name:junk" a broken file, "name" none
    std::vector<std::string> preAdded;
    std::vector<std::string> added;
};

std::string caseName(const ::testing::TestParamInfo<std::tuple<ImportCase, int>>& info) {
    return std::get<0>(info.param).name + "_" + std::to_string(std::get<1>(info.param)) + "threads";
}

class ParallelImport : public ::testing::TestWithParam<std::tuple<ImportCase, int>> {
  protected:
    void SetUp() override {
        for (const std::string& file : std::get<0>(GetParam()).files) {
            const std::size_t colon = file.find(':');
            if (colon == std::string::npos) continue;
            const std::string path = dir.file(file.substr(0, colon));
            const std::string what = file.substr(colon + 1);
            if (what == "junk") {
                testing::writeBytes(path, "\x89PNG\r\n\x1a\nbroken in the middle");
            } else {
                const int w = std::stoi(what);
                const int h = std::stoi(what.substr(what.find('x') + 1));
                ASSERT_TRUE(testing::writeTestPng(path, w, h));
            }
        }
    }

    std::vector<std::string> paths(const std::vector<std::string>& names) {
        std::vector<std::string> full;
        for (const std::string& name : names) full.push_back(name.empty() ? "" : dir.file(name));
        return full;
    }

    TempDir dir;
};

// The batch against the definition: one addSpriteFromFile after the other.
TEST_P(ParallelImport, EndsAsAddingTheFilesOneByOne) {
    const ImportCase& c = std::get<0>(GetParam());
    const test::ThreadLimit threads(std::get<1>(GetParam()));

    Editor sequential;
    for (const std::string& path : paths(c.preAdded)) addSpriteFromFile(sequential, path);
    bool added = false;
    std::vector<std::string> skipped;
    for (const std::string& path : paths(c.added)) {
        if (addSpriteFromFile(sequential, path)) {
            added = true;
        } else {
            skipped.push_back(path);
        }
    }
    const ImportOutcome expected = outcomeOf(sequential, added, skipped);

    Editor batch;
    for (const std::string& path : paths(c.preAdded)) addSpriteFromFile(batch, path);
    std::vector<std::string> batchSkipped;
    const bool batchAdded = addImageFiles(batch, paths(c.added), &batchSkipped);
    EXPECT_EQ(outcomeOf(batch, batchAdded, batchSkipped), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ParallelImport,
    ::testing::Combine(
        ::testing::Values(
            ImportCase{"DuplicatePaths",
                       {"a.png:30x20", "b.png:10x40"},
                       {},
                       {"a.png", "b.png", "a.png", "a.png", "b.png"}},
            ImportCase{"BrokenFileInTheMiddle",
                       {"a.png:30x20", "broken.png:junk", "c.png:50x40"},
                       {},
                       {"a.png", "broken.png", "c.png"}},
            ImportCase{"MissingFile",
                       {"a.png:30x20", "c.png:50x40"},
                       {},
                       {"missing.png", "a.png", "", "c.png", "missing.png"}},
            ImportCase{
                "BrokenLast", {"a.png:30x20", "broken.png:junk"}, {}, {"a.png", "broken.png"}},
            ImportCase{"NothingDecodes",
                       {"old.png:16x16", "broken.png:junk"},
                       {"old.png"},
                       {"broken.png", "missing.png"}},
            ImportCase{"AlreadyOnTheCanvas",
                       {"old.png:16x16", "a.png:30x20"},
                       {"old.png"},
                       {"a.png", "old.png"}},
            ImportCase{"ManyFiles",
                       {"f0.png:5x5", "f1.png:6x6", "f2.png:7x7", "f3.png:8x8", "f4.png:9x9",
                        "f5.png:junk", "f6.png:11x11", "f7.png:12x12"},
                       {},
                       {"f7.png", "f0.png", "f1.png", "f5.png", "f2.png", "f3.png", "f9.png",
                        "f4.png", "f6.png", "f0.png"}}),
        ::testing::Values(1, 4)),
    caseName);

// Cancels as soon as it is asked to run anything.
class CancellingWork final : public LongWork {
  public:
    void run(const std::string& label, const Work& work) override {
        labels.push_back(label);
        WorkProgress progress;
        progress.requestCancel();
        work(progress);
    }
    std::vector<std::string> labels;
};

class CancelledBatch : public ::testing::Test {
  protected:
    void SetUp() override {
        old = dir.file("old.png");
        ASSERT_TRUE(testing::writeTestPng(old, 8, 8));
        ASSERT_TRUE(testing::writeTestPng(dir.file("new.png"), 16, 8));
        ASSERT_TRUE(addSpriteFromFile(editor, old));
        pushUndoSnapshot(editor);
        editor.setViews(&views);
        editor.setWork(&cancelling);
        before = serializeLayout(editor.doc.elements);
    }

    void expectUnchanged() {
        EXPECT_EQ(serializeLayout(editor.doc.elements), before);
        EXPECT_EQ(editor.doc.selectedIndex, 0);
        EXPECT_EQ(editor.doc.elements[0].selected, 1);
        EXPECT_EQ(editor.doc.imageCache.size(), 1u);
        EXPECT_TRUE(views.calls.empty());
    }

    TempDir dir;
    std::string old;
    Editor editor;
    testing::RecordingViews views;
    CancellingWork cancelling;
    std::string before;
};

TEST_F(CancelledBatch, AddAddsNothing) {
    std::vector<std::string> skipped;
    EXPECT_FALSE(addImageFiles(editor, {dir.file("new.png"), old}, &skipped));
    EXPECT_TRUE(skipped.empty());
    EXPECT_EQ(cancelling.labels, std::vector<std::string>{"Adding images..."});
    expectUnchanged();
}

TEST_F(CancelledBatch, AddOfCachedFilesOnlyNeedsNoLongWork) {
    EXPECT_TRUE(addImageFiles(editor, {old}));
    EXPECT_TRUE(cancelling.labels.empty());
    EXPECT_EQ(editor.doc.elements.size(), 2u);
}

TEST_F(CancelledBatch, RebuildKeepsTheDocument) {
    ElementList other = editor.doc.elements;
    other.push_back(testing::makeSprite(5, 5, 16, 8, dir.file("new.png"), "new"));
    EXPECT_FALSE(loadLayoutText(editor, serializeLayout(other)));
    expectUnchanged();
}

TEST_F(CancelledBatch, UndoAndRedoKeepTheStacks) {
    editor.doc.elements[0].x = 40;
    pushUndoSnapshot(editor);
    views.calls.clear();
    const UndoHistory history = editor.history;
    undo(editor);
    EXPECT_EQ(editor.history.undoStack, history.undoStack);
    EXPECT_EQ(editor.history.redoStack, history.redoStack);
    EXPECT_EQ(editor.doc.elements[0].x, 40);
    EXPECT_TRUE(views.calls.empty());

    editor.setWork(nullptr);
    undo(editor);
    editor.setWork(&cancelling);
    views.calls.clear();
    const UndoHistory undone = editor.history;
    redo(editor);
    EXPECT_EQ(editor.history.undoStack, undone.undoStack);
    EXPECT_EQ(editor.history.redoStack, undone.redoStack);
    EXPECT_EQ(editor.doc.elements[0].x, 0);
    EXPECT_TRUE(views.calls.empty());
}

TEST(PrepareImages, DecodesEachDistinctPathOnceAndSkipsUnchangedKnownFiles) {
    TempDir dir;
    const std::string a = dir.file("a.png");
    const std::string b = dir.file("b.png");
    ASSERT_TRUE(testing::writeTestPng(a, 30, 20));
    ASSERT_TRUE(testing::writeTestPng(b, 10, 40));
    const ImageStamps known{{a, *fileStamp(a)}, {b, FileStamp{1, 2}}};

    WorkProgress progress;
    const std::vector<std::string> paths{b, "", a, b, dir.file("missing.png"), a};
    const std::optional<ImageBatch> batch = prepareImages(paths, known, progress);
    ASSERT_TRUE(batch);
    EXPECT_EQ(batch->paths, (std::vector<std::string>{b, a, dir.file("missing.png")}));
    EXPECT_EQ(progress.done(), 3u);
    EXPECT_EQ(progress.total(), 3u);

    const PreparedImage& changed = batch->images[0];
    EXPECT_FALSE(changed.unchanged);
    ASSERT_TRUE(changed.entry);
    EXPECT_EQ(changed.entry->width, 10);
    EXPECT_EQ(changed.entry->height, 40);
    ASSERT_NE(changed.entry->thumbnail, nullptr);
    EXPECT_EQ(changed.entry->thumbnail->width, 32);
    EXPECT_EQ(changed.stamp, fileStamp(b));

    EXPECT_TRUE(batch->images[1].unchanged);
    EXPECT_FALSE(batch->images[1].entry);
    EXPECT_FALSE(batch->images[2].unchanged);
    EXPECT_FALSE(batch->images[2].entry);
}

TEST(DecodeEachImageFile, EachDistinctFileOnceWithinTheBudget) {
    TempDir dir;
    const std::string a = dir.file("a.png");
    const std::string b = dir.file("b.png");
    ASSERT_TRUE(testing::writeTestPng(a, 30, 20, {10, 20, 30, 255}));
    ASSERT_TRUE(testing::writeTestPng(b, 5, 7, {1, 2, 3, 4}));
    const std::string broken = dir.file("broken.png");
    testing::writeBytes(broken, "\x89PNG\r\n\x1a\nnot really");
    const std::vector<std::string> paths{b, a, "", broken, b, dir.file("missing.png"), a};
    for (const int threads : {1, 4}) {
        const test::ThreadLimit limit(threads);
        WorkProgress progress;
        // Room for one picture at a time: the larger one alone already overruns it.
        PictureBudget budget(30 * 20 * 4 - 1);
        std::mutex mutex;
        std::vector<std::pair<std::size_t, Rgba8>> kept;
        const std::vector<DecodeEnd> ends =
            decodeEachImageFile(paths, budget, progress, [&](std::size_t i, Image&& image) {
                const std::lock_guard lock(mutex);
                kept.push_back({i, image.pixel(image.width - 1, image.height - 1)});
            });
        EXPECT_EQ(progress.done(), 4u) << "one step per distinct file";
        std::sort(kept.begin(), kept.end(),
                  [](const auto& x, const auto& y) { return x.first < y.first; });
        EXPECT_EQ(kept, (std::vector<std::pair<std::size_t, Rgba8>>{{0, {1, 2, 3, 4}},
                                                                    {1, {10, 20, 30, 255}}}))
            << "each file once, under its first index";
        using enum DecodeEnd;
        EXPECT_EQ(ends, (std::vector<DecodeEnd>{Decoded, Decoded, Unreadable, Unreadable, Decoded,
                                                Unreadable, Decoded}));
        EXPECT_EQ(budget.peak(), std::uint64_t{30 * 20 * 4}) << "the larger alone, never both";
    }
}

TEST(DecodeEachImageFile, MemoryRunningOutInKeepIsTold) {
    TempDir dir;
    const std::string a = dir.file("a.png");
    ASSERT_TRUE(testing::writeTestPng(a, 3, 3, {1, 2, 3, 255}));
    WorkProgress progress;
    PictureBudget budget(1 << 20);
    const std::vector<std::string> paths{a};
    const std::vector<DecodeEnd> ends = decodeEachImageFile(
        paths, budget, progress, [](std::size_t, Image&&) { throw std::bad_alloc(); });
    EXPECT_EQ(ends, std::vector<DecodeEnd>{DecodeEnd::OutOfMemory});
}

}  // namespace
}  // namespace vorlim
