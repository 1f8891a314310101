#include "app/sprite_selection.h"

#include <algorithm>

#include "app/animation_panel.h"
#include "document/undo.h"

namespace vorlim {

void deleteSelectedSprites(AppContext& app) {
    Document& doc = app.editor.doc;
    std::vector<std::string> paths;
    std::vector<std::string> names;
    for (const SpriteElement& element : doc.elements) {
        if (element.selected == 0) continue;
        paths.push_back(element.sourcePath);
        names.push_back(element.name);
    }
    if (paths.empty()) return;
    std::erase_if(doc.elements, [](const SpriteElement& e) { return e.selected != 0; });
    dropFramesOfRemovedSprites(app, names);
    std::sort(paths.begin(), paths.end());
    paths.erase(std::unique(paths.begin(), paths.end()), paths.end());
    for (const std::string& path : paths) releaseCacheEntryIfUnused(doc, path);
    doc.selectedIndex = -1;

    EditorViews& views = app.editor.views();
    views.rebuildSpriteList();
    views.showProperties(-1);
    views.redrawCanvas();
    pushUndoSnapshot(app.editor);
}

}  // namespace vorlim
