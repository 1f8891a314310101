#include "canvas/canvas_selection.h"

#include <algorithm>
#include <cmath>

#include "base/float_conversion.h"
#include "document/undo.h"

namespace vorlim {

namespace {

bool isIndex(const Document& doc, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < doc.elements.size();
}

PixelRect bandRect(const SelectionGesture& g) {
    const double left = std::min(g.pressX, g.pointerX), right = std::max(g.pressX, g.pointerX);
    const double top = std::min(g.pressY, g.pointerY), bottom = std::max(g.pressY, g.pointerY);
    return {static_cast<int>(std::floor(left)), static_cast<int>(std::floor(top)),
            static_cast<int>(std::ceil(right - left)), static_cast<int>(std::ceil(bottom - top))};
}

}  // namespace

std::vector<int> selectedIndices(const Document& doc) {
    std::vector<int> indices;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        if (doc.elements[i].selected != 0) indices.push_back(static_cast<int>(i));
    }
    return indices;
}

std::size_t selectedCount(const Document& doc) {
    return static_cast<std::size_t>(
        std::count_if(doc.elements.begin(), doc.elements.end(),
                      [](const SpriteElement& e) { return e.selected != 0; }));
}

void selectOnly(Document& doc, const std::vector<int>& indices, int primary) {
    for (SpriteElement& e : doc.elements) e.selected = 0;
    int last = -1;
    bool primaryKept = false;
    for (const int index : indices) {
        if (!isIndex(doc, index)) continue;
        doc.elements[static_cast<std::size_t>(index)].selected = 1;
        last = index;
        primaryKept = primaryKept || index == primary;
    }
    doc.selectedIndex = primaryKept ? primary : last;
}

std::vector<int> spritesInBand(const Document& doc, double x0, double y0, double x1, double y1) {
    const double left = std::min(x0, x1), right = std::max(x0, x1);
    const double top = std::min(y0, y1), bottom = std::max(y0, y1);
    std::vector<int> hits;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const SpriteElement& e = doc.elements[i];
        const double ex = e.x, ey = e.y;
        if (ex <= right && left <= ex + double{e.width} && ey <= bottom &&
            top <= ey + double{e.height}) {
            hits.push_back(static_cast<int>(i));
        }
    }
    return hits;
}

void refreshSelectionViews(Editor& editor) {
    const std::size_t count = selectedCount(editor.doc);
    EditorViews& views = editor.views();
    views.rebuildSpriteList();
    views.showProperties(count == 1 ? editor.doc.selectedIndex : -1);
    if (count > 1) views.setDeleteEnabled(true);
    views.redrawCanvas();
}

void toggleSpriteSelection(Editor& editor, int index) {
    Document& doc = editor.doc;
    if (!isIndex(doc, index)) return;
    std::vector<int> indices = selectedIndices(doc);
    const auto at = std::find(indices.begin(), indices.end(), index);
    if (at == indices.end()) {
        indices.push_back(index);
        selectOnly(doc, indices, index);
    } else {
        indices.erase(at);
        selectOnly(doc, indices, doc.selectedIndex == index ? -1 : doc.selectedIndex);
    }
    refreshSelectionViews(editor);
}

void beginGroupMove(Editor& editor, double x, double y) {
    SelectionGesture& g = editor.selection;
    g = SelectionGesture{};
    g.movingGroup = true;
    g.pressX = static_cast<float>(x);
    g.pressY = static_cast<float>(y);
    for (const int index : selectedIndices(editor.doc)) {
        const SpriteElement& e = editor.doc.elements[static_cast<std::size_t>(index)];
        g.groupIndices.push_back(index);
        g.groupStartX.push_back(e.x);
        g.groupStartY.push_back(e.y);
    }
}

void beginBand(Editor& editor, double x, double y, bool adding) {
    SelectionGesture& g = editor.selection;
    g = SelectionGesture{};
    g.banding = true;
    g.adding = adding;
    g.pressX = g.pointerX = static_cast<float>(x);
    g.pressY = g.pointerY = static_cast<float>(y);
}

bool groupGestureStep(Editor& editor, double x, double y) {
    SelectionGesture& g = editor.selection;
    Document& doc = editor.doc;
    if (g.movingGroup) {
        const double dx = x - double{g.pressX}, dy = y - double{g.pressY};
        for (std::size_t k = 0; k < g.groupIndices.size(); ++k) {
            if (!isIndex(doc, g.groupIndices[k])) continue;
            SpriteElement& e = doc.elements[static_cast<std::size_t>(g.groupIndices[k])];
            e.x = toFloat(double{g.groupStartX[k]} + dx);
            e.y = toFloat(double{g.groupStartY[k]} + dy);
        }
        editor.views().redrawCanvas();
        return true;
    }
    if (g.banding) {
        g.pointerX = static_cast<float>(x);
        g.pointerY = static_cast<float>(y);
        editor.views().showSelectionBand(bandRect(g));
        return true;
    }
    return false;
}

bool endGroupGesture(Editor& editor) {
    SelectionGesture& g = editor.selection;
    Document& doc = editor.doc;
    if (g.movingGroup) {
        bool moved = false;
        for (std::size_t k = 0; k < g.groupIndices.size(); ++k) {
            if (!isIndex(doc, g.groupIndices[k])) continue;
            const SpriteElement& e = doc.elements[static_cast<std::size_t>(g.groupIndices[k])];
            moved = moved || e.x != g.groupStartX[k] || e.y != g.groupStartY[k];
        }
        g = SelectionGesture{};
        if (moved) pushUndoSnapshot(editor);
        return true;
    }
    if (g.banding) {
        const bool dragged = g.pointerX != g.pressX || g.pointerY != g.pressY;
        if (dragged) {
            std::vector<int> indices = g.adding ? selectedIndices(doc) : std::vector<int>{};
            for (const int hit : spritesInBand(doc, g.pressX, g.pressY, g.pointerX, g.pointerY)) {
                if (std::find(indices.begin(), indices.end(), hit) == indices.end()) {
                    indices.push_back(hit);
                }
            }
            selectOnly(doc, indices, doc.selectedIndex);
            editor.views().showSelectionBand({});
            refreshSelectionViews(editor);
        }
        g = SelectionGesture{};
        return true;
    }
    return false;
}

bool moveSelectedSprites(Editor& editor, int dx, int dy) {
    Document& doc = editor.doc;
    if (selectedCount(doc) < 2) return false;
    for (SpriteElement& e : doc.elements) {
        if (e.selected == 0) continue;
        e.x = toFloat(double{e.x} + dx);
        e.y = toFloat(double{e.y} + dy);
    }
    editor.views().redrawCanvas();
    return true;
}

}  // namespace vorlim
