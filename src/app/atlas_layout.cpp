#include "app/atlas_layout.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "app/auto_arrange.h"
#include "canvas/canvas_render.h"
#include "document/document.h"
#include "document/undo.h"
#include "pack/pack_sheets.h"

namespace vorlim {

std::optional<std::string> arrangeWithSettings(Editor& editor, const AtlasSettings& settings) {
    ElementList& elements = editor.doc.elements;
    const PackSettings& pack = settings.pack;
    const bool maxRects = settings.algorithm == AtlasAlgorithm::MaxRects;
    if (elements.empty() ||
        (!maxRects && pack.padding == 0 && pack.border == 0 && !pack.autoSize)) {
        autoArrange(editor);
        return std::nullopt;
    }
    std::vector<PackSize> sizes;
    for (const SpriteElement& e : elements) sizes.push_back({e.width, e.height});
    PackOptions options;
    options.algorithm = maxRects ? PackAlgorithm::MaxRects : PackAlgorithm::Rows;
    options.padding = pack.padding;
    options.border = pack.border;
    options.effort = pack.effort;
    options.effortMilliseconds = static_cast<int>(std::lround(pack.effortSeconds * 1000));

    std::vector<Placement> places;
    int side = editor.doc.canvasWidth;
    if (pack.autoSize) {
        SheetLimits limits;
        limits.maxSide = pack.maxSide;
        limits.powerOfTwo = pack.powerOfTwo;
        limits.square = pack.square;
        const auto found = packSmallestSheet(sizes, options, limits);
        if (!found) {
            return "The sprites do not fit on a sheet of at most " + std::to_string(pack.maxSide) +
                   " pixels; nothing was moved.";
        }
        const int longest = std::max(found->sheet.width, found->sheet.height);
        const auto canvas = std::find_if(kCanvasSides.begin(), kCanvasSides.end(),
                                         [&](int s) { return s >= longest; });
        if (canvas == kCanvasSides.end()) {
            return "The sheet found is " + std::to_string(found->sheet.width) + " x " +
                   std::to_string(found->sheet.height) +
                   ", larger than the largest canvas; nothing was moved.";
        }
        side = *canvas;
        places = found->placements;
    } else {
        options.sheetWidth = side;
        // Rows go on below the canvas as the Layout button's do; MaxRects keeps to it.
        if (maxRects) options.sheetHeight = side;
        std::size_t unplaced = 0;
        for (const auto& place : vorlim::pack(sizes, options)) {
            if (!place) ++unplaced;
            places.push_back(place.value_or(Placement{}));
        }
        if (unplaced > 0) {
            return std::to_string(unplaced) + " of " + std::to_string(sizes.size()) +
                   " sprites do not fit on the canvas; nothing was moved.";
        }
    }
    for (std::size_t i = 0; i < elements.size(); ++i) {
        elements[i].x = places[i].x;
        elements[i].y = places[i].y;
    }
    if (side != editor.doc.canvasWidth) setCanvasSize(editor, side, side);
    updateScrollExtent(editor);
    EditorViews& views = editor.views();
    views.redrawCanvas();
    views.showProperties(editor.doc.selectedIndex);
    views.rebuildSpriteList();
    pushUndoSnapshot(editor);
    return std::nullopt;
}

}  // namespace vorlim
