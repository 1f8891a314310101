#include "app/sheet_view.h"

#include <algorithm>

#include "app/app_context.h"
#include "app/atlas_panel.h"
#include "app/commands.h"
#include "app/project_commands.h"
#include "app/save_prompt.h"
#include "app/sprite_panel.h"
#include "document/image_import.h"
#include "project/project_build.h"
#include "project/project_file.h"

namespace vorlim {

struct SheetViewAccess {
    static SheetView::State& of(AppContext& app) { return app.packedSheet.state_; }
};

namespace {

// What the decoded images kept for the re-packs may take.
constexpr std::uint64_t kKeptImageBytes = std::uint64_t{256} << 20;

// A pack of the document as it stands, to run on the queue's thread: it holds copies only.
RepackQueue::Job packJob(const AppContext& app, std::shared_ptr<DecodedImages> images) {
    const std::string projectPath = projectPathOf(app);
    BuildRequest request;
    request.project = projectOf(app.editor, app.project);
    request.folder = projectPath.empty() ? std::string() : projectFolder(projectPath);
    request.projectPath = projectPath;
    const std::string name =
        projectPath.empty() ? std::string("sheet") : fileNameWithoutExtension(projectPath);
    const std::string output = buildOutput(request, name);
    return [request = std::move(request), output,
            images = std::move(images)](const RepackQueue::Stopped& stopped) {
        const ImageDecoder decode = [&](const std::string& path) -> std::optional<Image> {
            if (stopped()) return std::nullopt;
            return images->read(path);
        };
        return previewProject(request, output, decode, stopped);
    };
}

void selectSprite(AppContext& app, int index) {
    for (int row = 0; row < app.gui.rowCount(spriteList); ++row) {
        if (app.gui.rowItemData(spriteList, row) != index) continue;
        app.gui.setSelectedRows(spriteList, {row});
        onSpriteListSelect(app);
        return;
    }
}

}  // namespace

std::vector<ControlSpec> sheetViewControls(const PixelRect& canvasAreaGeometry) {
    ControlSpec view;
    view.id = sheetView;
    view.kind = ControlKind::SheetView;
    view.geometry = canvasAreaGeometry;
    ControlSpec box;
    box.id = sheetViewBox;
    box.kind = ControlKind::CheckBox;
    box.parent = kAtlasPage;
    // Beside the first heading, which folding never moves.
    box.geometry = {95, 5, 110, 22};
    box.text = "Packed sheet";
    return {view, box};
}

bool sheetViewShown(const AppContext& app) {
    return app.packedSheet.shown();
}

void setSheetViewShown(AppContext& app, bool shown) {
    auto& state = SheetViewAccess::of(app);
    if (shown != sheetViewShown(app)) {
        if (shown) {
            GuiPlatform* gui = &app.gui;
            state.images = std::make_shared<DecodedImages>(kKeptImageBytes);
            state.queue = std::make_unique<RepackQueue>(kSheetViewQuiet,
                                                        [gui] { gui->postBackgroundEvent(); });
        } else {
            state.queue.reset();
            state.images.reset();
            state.packed.clear();
            state.selected.clear();
            app.gui.showSheets(sheetView, {}, {});
            app.gui.setSheetSelection(sheetView, {});
        }
        app.gui.setVisible(canvasArea, !shown);
        app.gui.setVisible(sheetView, shown);
    }
    app.gui.setMenuChecked(kCommandPackedSheet, shown);
    app.gui.setChecked(sheetViewBox, shown);
    refreshSheetView(app);
}

void refreshSheetView(AppContext& app) {
    auto& state = SheetViewAccess::of(app);
    if (!state.queue) return;
    std::vector<int> selected;
    const ElementList& elements = app.editor.doc.elements;
    for (std::size_t i = 0; i < elements.size(); ++i) {
        if (elements[i].selected) selected.push_back(static_cast<int>(i));
    }
    if (selected != state.selected) {
        state.selected = selected;
        app.gui.setSheetSelection(sheetView, selected);
    }
    if (app.editor.doc.elements.empty()) {
        if (!state.packed.empty()) state.packed.clear();
        app.gui.showSheets(sheetView, {}, "There are no sprites to pack.");
        return;
    }
    const auto text = projectFileText(projectOf(app.editor, app.project), {});
    const std::string now = text ? *text : text.failure().message;
    if (now == state.packed) return;
    state.packed = now;
    state.queue->submit(packJob(app, state.images));
}

void repackSheetView(AppContext& app) {
    SheetViewAccess::of(app).packed.clear();
    refreshSheetView(app);
}

void showFinishedSheets(AppContext& app) {
    auto& state = SheetViewAccess::of(app);
    if (!state.queue) return;
    std::optional<AtlasResult<ComposedAtlas>> finished = state.queue->take();
    if (!finished) return;
    if (!*finished) {
        app.gui.showSheets(sheetView, {}, "Not packed: " + finished->failure().message);
        return;
    }
    ComposedAtlas& composed = **finished;
    std::vector<SheetPicture> sheets =
        sheetPicturesOf(composed.data, std::move(composed.sheets), composed.spriteOf);
    for (std::size_t i = 0; i < sheets.size(); ++i) {
        sheets[i].caption = "Sheet " + std::to_string(i + 1);
    }
    app.gui.showSheets(sheetView, sheets, {});
}

void onSheetViewEvent(AppContext& app, const Event& event) {
    if (event.source == sheetViewBox && event.type == ControlEventType::Click) {
        setSheetViewShown(app, app.gui.isChecked(sheetViewBox));
    } else if (event.source == sheetView && event.type == ControlEventType::SelectionChanged) {
        selectSprite(app, event.x);
    }
}

std::vector<SheetPicture> sheetPicturesOf(const AtlasData& data, std::vector<Image> sheets,
                                          const std::vector<std::size_t>& spriteOf) {
    std::vector<SheetPicture> pictures;
    for (std::size_t sheet = 0; sheet < sheets.size() && sheet < data.sheets.size(); ++sheet) {
        SheetPicture picture;
        picture.picture = std::make_shared<const Image>(std::move(sheets[sheet]));
        picture.figure = sheetFigure(data, sheet);
        for (std::size_t i = 0; i < data.frames.size(); ++i) {
            const AtlasFrame& frame = data.frames[i];
            if (frame.sheet != sheet) continue;
            picture.frames.push_back({static_cast<int>(frame.x), static_cast<int>(frame.y),
                                      static_cast<int>(frame.width),
                                      static_cast<int>(frame.height)});
            picture.sprites.push_back(i < spriteOf.size() ? static_cast<int>(spriteOf[i]) : -1);
        }
        pictures.push_back(std::move(picture));
    }
    return pictures;
}

}  // namespace vorlim
