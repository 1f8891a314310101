#include "export/auto_arrange.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "canvas/canvas_render.h"
#include "document/undo.h"

namespace vorlim {

namespace {
struct ArrangeEntry {
    std::int32_t index;
    float width;
    float height;
};

// Tallest first. A NaN height (possible from an edited layout file) sorts after every number:
// a plain `>` is no strict ordering then, and the sort's result would be undefined.
bool taller(const ArrangeEntry& a, const ArrangeEntry& b) {
    if (std::isnan(b.height)) return !std::isnan(a.height);
    return a.height > b.height;
}
}  // namespace

void autoArrange(Editor& editor) {
    ElementList& elements = editor.doc.elements;
    if (elements.empty()) return;

    std::vector<ArrangeEntry> entries;
    entries.reserve(elements.size());
    for (std::size_t i = 0; i < elements.size(); ++i) {
        entries.push_back({static_cast<std::int32_t>(i), elements[i].width, elements[i].height});
    }
    std::stable_sort(entries.begin(), entries.end(), taller);

    float x = 0;
    float y = 0;
    float rowHeight = 0;
    const float limit = static_cast<float>(editor.doc.canvasWidth);
    for (const ArrangeEntry& entry : entries) {
        if (x > 0 && x + entry.width > limit) {
            y = y + rowHeight;
            x = 0;
            rowHeight = 0;
        }
        elements[entry.index].x = x;
        elements[entry.index].y = y;
        // A NaN or infinite width (only a hand-made layout has one) would leave the cursor
        // there for good, so every later sprite would be placed at NaN or infinity too.
        if (std::isfinite(entry.width)) x = x + entry.width;
        if (rowHeight < entry.height) rowHeight = entry.height;
    }

    updateScrollExtent(editor);
    EditorViews& views = editor.views();
    views.redrawCanvas();
    views.showProperties(editor.doc.selectedIndex);
    views.rebuildSpriteList();
    pushUndoSnapshot(editor);
}

}  // namespace vorlim
