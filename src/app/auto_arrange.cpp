#include "app/auto_arrange.h"

#include <vector>

#include "canvas/canvas_render.h"
#include "document/undo.h"
#include "pack/pack_rows.h"

namespace vorlim {

void autoArrange(Editor& editor) {
    ElementList& elements = editor.doc.elements;
    if (elements.empty()) return;

    std::vector<PackSize> sizes;
    sizes.reserve(elements.size());
    for (const SpriteElement& e : elements) sizes.push_back({e.width, e.height});
    PackOptions options;
    options.sheetWidth = editor.doc.canvasWidth;
    const std::vector<Placement> places = packRows(sizes, options);
    for (std::size_t i = 0; i < elements.size(); ++i) {
        elements[i].x = places[i].x;
        elements[i].y = places[i].y;
    }

    updateScrollExtent(editor);
    EditorViews& views = editor.views();
    views.redrawCanvas();
    views.showProperties(editor.doc.selectedIndex);
    views.rebuildSpriteList();
    pushUndoSnapshot(editor);
}

}  // namespace vorlim
