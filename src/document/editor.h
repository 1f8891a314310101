#pragma once

#include <cstdint>
#include <deque>
#include <string>

#include "base/long_work.h"
#include "document/document.h"
#include "document/selection_gesture.h"
#include "image/image_ops.h"

namespace vorlim {

// The refreshes that document-level commands must trigger in whatever shows the document.
// The application implements it over the toolkit; headless users keep the no-op default.
class EditorViews {
  public:
    virtual ~EditorViews() = default;
    virtual void rebuildSpriteList() {}
    virtual void showProperties(int /*index*/) {}
    virtual void redrawCanvas() {}
    virtual void setDeleteEnabled(bool /*enabled*/) {}
    virtual void setUndoRedoEnabled(bool /*undoEnabled*/, bool /*redoEnabled*/) {}
    virtual void setScrollExtent(int /*innerWidth*/, int /*innerHeight*/) {}
    virtual void resizeCanvasView(int /*width*/, int /*height*/) {}
    virtual void setCanvasSizeChecks(int /*checkedWidth*/) {}
    // The rubber band being dragged, in canvas pixels; empty to hide it.
    virtual void showSelectionBand(const PixelRect& /*band*/) {}
};

// State beyond the sprites that edits change and Undo brings back (the editor's atlas
// settings), kept as text with each snapshot. Headless users keep the empty default.
class SnapshotExtra {
  public:
    virtual ~SnapshotExtra() = default;
    virtual std::string save() const { return {}; }
    virtual void restore(const std::string& /*saved*/) {}
};

// Snapshots of the document as LayoutText, newest first. undoStack.front() is the present.
struct UndoHistory {
    std::deque<std::string> undoStack;
    std::deque<std::string> redoStack;
    // SnapshotExtra::save of each snapshot, in step with the stacks.
    std::deque<std::string> undoExtras;
    std::deque<std::string> redoExtras;
};

inline constexpr std::size_t kUndoLimit = 50;

// What of the selected sprite a press took hold of beside its body and corners.
enum class SliceHandle : std::uint8_t {
    None,
    Pivot,  // the pivot mark
    Left,   // the 9-slice guides
    Top,
    Right,
    Bottom,
};

struct DragState {
    float mouseX = 0;
    float mouseY = 0;
    std::uint8_t isMoving = 0;
    std::uint8_t isResizing = 0;
    std::int32_t resizeHandle = 0;
    std::int32_t dragIndex = -1;
    float grabOffsetX = 0;
    float grabOffsetY = 0;
    // An arrow key moved the selected sprite; its release records the edit.
    std::uint8_t isNudging = 0;
    // The pivot mark or a guide of the sprite at dragIndex is being dragged.
    SliceHandle sliceHandle = SliceHandle::None;
};

// The whole editor state that the commands receive by reference.
struct Editor {
    Editor() = default;
    Editor(const Editor&) = delete;
    Editor& operator=(const Editor&) = delete;

    Document doc;
    UndoHistory history;
    DragState drag;
    SelectionGesture selection;

    EditorViews& views() { return *viewsPtr; }
    void setViews(EditorViews* v) { viewsPtr = v ? v : &noViews; }
    // Decoding many files goes through it, so that the editor can show progress and a Cancel.
    LongWork& work() { return *workPtr; }
    void setWork(LongWork* w) { workPtr = w ? w : &atOnce; }
    SnapshotExtra& snapshotExtra() { return *extraPtr; }
    void setSnapshotExtra(SnapshotExtra* e) { extraPtr = e ? e : &noExtra; }

  private:
    EditorViews noViews;
    EditorViews* viewsPtr = &noViews;
    LongWork atOnce;
    LongWork* workPtr = &atOnce;
    SnapshotExtra noExtra;
    SnapshotExtra* extraPtr = &noExtra;
};

}  // namespace vorlim
