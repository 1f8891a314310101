#include <cmath>

#include "canvas/canvas_render.h"

namespace vorlim {

void updateScrollExtent(Editor& editor) {
    const Document& doc = editor.doc;
    float right = static_cast<float>(doc.canvasWidth);
    float bottom = static_cast<float>(doc.canvasHeight);
    for (const SpriteElement& e : doc.elements) {
        if (right < e.x + e.width) right = e.x + e.width;
        if (bottom < e.y + e.height) bottom = e.y + e.height;
    }
    // Truncation toward zero; the extent is never below the canvas, so it stays positive.
    auto toInt = [](float v) {
        if (!(v < 2147483647.0f)) return 2147483647;
        return static_cast<int>(std::trunc(v));
    };
    editor.views().setScrollExtent(toInt(right), toInt(bottom));
}

void setCanvasSize(Editor& editor, int width, int height) {
    editor.doc.canvasWidth = width;
    editor.doc.canvasHeight = height;
    editor.views().resizeCanvasView(width, height);
    updateScrollExtent(editor);
    editor.views().setCanvasSizeChecks(width);
    editor.views().redrawCanvas();
}

}  // namespace vorlim
