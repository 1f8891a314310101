#include "canvas/canvas_mouse.h"

#include <cmath>

#include "base/float_conversion.h"
#include "canvas/canvas_selection.h"
#include "canvas/slice_marks.h"
#include "document/undo.h"

namespace vorlim {

namespace {

constexpr double kMinSpriteSide = 16;

bool validIndex(const Document& doc, std::int32_t index) {
    return index >= 0 && static_cast<std::size_t>(index) < doc.elements.size();
}

int hitTest(const Document& doc, double mx, double my) {
    for (std::size_t i = doc.elements.size(); i-- > 0;) {
        const SpriteElement& e = doc.elements[i];
        const double x = e.x, y = e.y;
        if (x <= mx && mx <= x + double{e.width} && y <= my && my <= y + double{e.height}) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

bool inHandleZone(double cornerX, double cornerY, double mx, double my, double reach) {
    return cornerX - reach <= mx && mx <= cornerX + reach && cornerY - reach <= my &&
           my <= cornerY + reach;
}

// Later zones overwrite earlier ones, so the highest-numbered match wins.
int handleTest(const SpriteElement& e, double mx, double my, double reach) {
    const double left = e.x, top = e.y;
    const double right = left + double{e.width}, bottom = top + double{e.height};
    const double cornersX[] = {left, right, left, right};
    const double cornersY[] = {top, top, bottom, bottom};
    int handle = 0;
    for (int i = 0; i < 4; ++i) {
        if (inHandleZone(cornersX[i], cornersY[i], mx, my, reach)) handle = i + 1;
    }
    return handle;
}

bool dragsLeftEdge(int handle) {
    return handle == 1 || handle == 3;
}
bool dragsTopEdge(int handle) {
    return handle == 1 || handle == 2;
}

void resizeStep(const Document& doc, SpriteElement& e, int handle, double mx, double my,
                bool centreAnchored) {
    const double centreX = double{e.x} + double{e.width} / 2;
    const double centreY = double{e.y} + double{e.height} / 2;

    const double x = e.x, width = e.width;
    if (centreAnchored) {
        // The dragged edge follows the pointer and the opposite edge mirrors it.
        e.width = toFloat(2 * (dragsLeftEdge(handle) ? centreX - mx : mx - centreX));
    } else if (dragsLeftEdge(handle)) {
        e.width = toFloat((x + width) - mx);
        e.x = toFloat(mx);
    } else {
        e.width = toFloat(mx - x);
    }
    if (e.width < kMinSpriteSide) e.width = static_cast<float>(kMinSpriteSide);

    const auto entry = doc.imageCache.find(e.sourcePath);
    // Any non-zero value locks, as the layout writer stores it.
    if (e.lockAspect != 0 && entry != doc.imageCache.end()) {
        const double natW = static_cast<float>(entry->second.width);
        const double natH = static_cast<float>(entry->second.height);
        // The top edge stays whichever handle is dragged.
        if (natW > 0) e.height = toFloat(double{e.width} * (natH / natW));
    } else {
        const double y = e.y, height = e.height;
        if (centreAnchored) {
            e.height = toFloat(2 * (dragsTopEdge(handle) ? centreY - my : my - centreY));
        } else if (dragsTopEdge(handle)) {
            e.height = toFloat((y + height) - my);
            e.y = toFloat(my);
        } else {
            e.height = toFloat(my - y);
        }
    }
    if (e.height < kMinSpriteSide) e.height = static_cast<float>(kMinSpriteSide);

    // Centre-anchored: the sizes above are twice the pointer's distance from the centre (an
    // aspect-locked height follows the width); the sprite keeps the centre it had before the step.
    if (centreAnchored) {
        e.x = toFloat(centreX - double{e.width} / 2);
        e.y = toFloat(centreY - double{e.height} / 2);
    }
}

void storePointer(DragState& drag, int x, int y) {
    drag.mouseX = static_cast<float>(x);
    drag.mouseY = static_cast<float>(y);
}

}  // namespace

void onCanvasLeftButtonDown(Editor& editor, int x, int y, Zoom zoom, PointerModifiers modifiers) {
    Document& doc = editor.doc;
    DragState& drag = editor.drag;
    storePointer(drag, x, y);
    const double mx = drag.mouseX, my = drag.mouseY;
    editor.selection = SelectionGesture{};

    const int hitIndex = hitTest(doc, mx, my);
    const std::size_t selected = selectedCount(doc);
    drag.sliceHandle = SliceHandle::None;
    // The pivot mark, which may lie outside the sprite, comes before everything under it.
    // Only marks that are shown can be taken: an Undo leaves selectedIndex but no sprite selected.
    if (!modifiers.addToSelection && validIndex(doc, doc.selectedIndex) && selected == 1 &&
        doc.elements[static_cast<std::size_t>(doc.selectedIndex)].selected != 0) {
        const SpriteElement& e = doc.elements[static_cast<std::size_t>(doc.selectedIndex)];
        const SliceHandle slice = sliceHandleAt(doc, e, mx, my, sliceReach(zoom));
        if (slice == SliceHandle::Pivot ||
            (slice != SliceHandle::None && hitIndex == doc.selectedIndex &&
             handleTest(e, mx, my, handleReach(zoom)) == 0)) {
            drag.sliceHandle = slice;
            drag.dragIndex = doc.selectedIndex;
            drag.isMoving = 0;
            drag.isResizing = 0;
            return;
        }
    }
    int handle = 0;
    // Corners resize only a sprite selected alone.
    if (doc.selectedIndex != -1 && hitIndex == doc.selectedIndex && selected <= 1) {
        handle =
            handleTest(doc.elements[static_cast<std::size_t>(hitIndex)], mx, my, handleReach(zoom));
    }
    if (handle == 0 && (modifiers.addToSelection ||
                        (hitIndex != -1 && selected >= 2 &&
                         doc.elements[static_cast<std::size_t>(hitIndex)].selected != 0))) {
        drag.isMoving = 0;
        drag.isResizing = 0;
        if (!modifiers.addToSelection) {
            beginGroupMove(editor, mx, my);
        } else if (hitIndex != -1) {
            toggleSpriteSelection(editor, hitIndex);
        } else {
            beginBand(editor, mx, my, true);
        }
        return;
    }

    if (handle != 0) {
        drag.isResizing = 1;
        drag.resizeHandle = handle;
        drag.isMoving = 0;
    } else if (hitIndex != -1) {
        const SpriteElement& hit = doc.elements[static_cast<std::size_t>(hitIndex)];
        drag.isMoving = 1;
        drag.dragIndex = hitIndex;
        drag.isResizing = 0;
        drag.grabOffsetX = toFloat(mx - double{hit.x});
        drag.grabOffsetY = toFloat(my - double{hit.y});
    } else {
        drag.isMoving = 0;
        drag.isResizing = 0;
    }

    for (SpriteElement& e : doc.elements) e.selected = 0;
    if (hitIndex != -1) doc.elements[static_cast<std::size_t>(hitIndex)].selected = 1;
    doc.selectedIndex = hitIndex;

    EditorViews& views = editor.views();
    views.rebuildSpriteList();
    views.showProperties(hitIndex);
    views.redrawCanvas();
}

void onCanvasPointerMove(Editor& editor, int x, int y, PointerModifiers modifiers) {
    Document& doc = editor.doc;
    DragState& drag = editor.drag;
    storePointer(drag, x, y);
    const double mx = drag.mouseX, my = drag.mouseY;
    if (groupGestureStep(editor, mx, my)) return;

    if (drag.sliceHandle != SliceHandle::None) {
        if (!validIndex(doc, drag.dragIndex)) return;
        dragSliceHandle(doc, doc.elements[static_cast<std::size_t>(drag.dragIndex)],
                        drag.sliceHandle, mx, my);
        editor.views().showProperties(drag.dragIndex);
        editor.views().redrawCanvas();
        return;
    }

    if (drag.isResizing == 1 && doc.selectedIndex != -1 && validIndex(doc, doc.selectedIndex)) {
        SpriteElement& e = doc.elements[static_cast<std::size_t>(doc.selectedIndex)];
        resizeStep(doc, e, drag.resizeHandle, mx, my, modifiers.centreAnchored);
        editor.views().showProperties(doc.selectedIndex);
        editor.views().redrawCanvas();
    } else if (drag.isMoving == 1 && drag.dragIndex != -1 && validIndex(doc, drag.dragIndex)) {
        SpriteElement& e = doc.elements[static_cast<std::size_t>(drag.dragIndex)];
        e.x = toFloat(mx - double{drag.grabOffsetX});
        e.y = toFloat(my - double{drag.grabOffsetY});
        editor.views().showProperties(drag.dragIndex);
        editor.views().redrawCanvas();
    }
}

void onCanvasLeftButtonUp(Editor& editor, int x, int y) {
    DragState& drag = editor.drag;
    storePointer(drag, x, y);
    if (endGroupGesture(editor)) return;
    if (drag.isMoving == 1 || drag.isResizing == 1 || drag.sliceHandle != SliceHandle::None) {
        pushUndoSnapshot(editor);
    }
    drag.sliceHandle = SliceHandle::None;
    drag.isMoving = 0;
    drag.isResizing = 0;
    drag.resizeHandle = 0;
}

}  // namespace vorlim
