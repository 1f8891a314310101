#include "app/project_commands.h"

#include <algorithm>
#include <cstdio>
#include <variant>

#include "app/animation_panel.h"
#include "app/atlas_panel.h"
#include "app/disk_follow.h"
#include "app/file_commands.h"
#include "app/repeated_names.h"
#include "app/save_prompt.h"
#include "app/sheet_view.h"
#include "base/path_text.h"
#include "canvas/canvas_render.h"
#include "document/image_import.h"
#include "document/layout_text.h"
#include "document/undo.h"
#include "image/codecs/image_codecs.h"
#include "io/file_write.h"
#include "project/project_file.h"
#include "project/project_sprites.h"

namespace vorlim {

namespace {

void showError(GuiPlatform& gui, const std::string& text) {
    gui.showMessage("Error", text, MessageButtons::Ok, MessageIcon::None);
}

// The long work of a build runs inside one progress dialog; the decoding is one of its steps.
class WithinProgress final : public LongWork {
  public:
    explicit WithinProgress(WorkProgress& progress) : progress_(progress) {}
    void run(const std::string& /*label*/, const Work& work) override { work(progress_); }

  private:
    WorkProgress& progress_;
};

// Each sheet as it was written, read back from its file, with its frames.
std::vector<SheetPicture> sheetPictures(const AtlasOutcome& outcome) {
    std::vector<SheetPicture> pictures;
    for (const BuiltAtlas& atlas : outcome.atlases) {
        std::vector<Image> written;
        for (const std::string& path : atlas.sheetPaths) {
            std::optional<Image> read = loadImageFile(path);
            written.push_back(read ? std::move(*read) : Image{});
        }
        std::vector<SheetPicture> sheets = sheetPicturesOf(atlas.data, std::move(written), {});
        for (std::size_t sheet = 0; sheet < sheets.size(); ++sheet) {
            if (sheets[sheet].picture->width == 0) continue;
            sheets[sheet].caption = std::string(systemFileNameOf(atlas.sheetPaths[sheet]));
            pictures.push_back(std::move(sheets[sheet]));
        }
    }
    return pictures;
}

std::string percent(double fraction) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f %%", fraction * 100);
    return text;
}

}  // namespace

Project projectOf(const Editor& editor, const ProjectState& state) {
    Project project;
    project.canvasSide = editor.doc.canvasWidth;
    for (const SpriteElement& e : editor.doc.elements)
        project.sprites.push_back(projectSpriteOf(e));
    project.atlas = state.atlas;
    project.animations = state.animations;
    project.folders = state.folders;
    return project;
}

bool openProject(AppContext& app, const std::string& path) {
    const auto read = readProjectFile(path);
    if (!read) {
        showError(app.gui, "Could not open the project " + path + ":\r\n" + read.failure().message);
        return false;
    }
    const Project& project = *read;
    const ElementList elements = elementsOf(project);
    if (!loadLayoutText(app.editor, serializeLayout(elements))) return false;
    // The layout text keeps no pivots, borders or padding; the rebuild kept the elements in
    // order.
    ElementList& loaded = app.editor.doc.elements;
    for (std::size_t i = 0; i < loaded.size() && i < elements.size(); ++i) {
        loaded[i].pivot = elements[i].pivot;
        loaded[i].borders = elements[i].borders;
        loaded[i].padding = elements[i].padding;
    }
    setCanvasSize(app.editor, project.canvasSide, project.canvasSide);
    app.project.atlas = project.atlas;
    app.project.animations = project.animations;
    app.project.folders = project.folders;
    app.animationPanel.forgetShownAnimation();
    endSpriteRename(app);
    showAtlasSettings(app.gui, app.project.atlas);
    showAnimations(app);
    clearUndoHistory(app.editor);
    pushUndoSnapshot(app.editor);
    // What came and went in its folders since it was saved is one step to undo.
    followProjectFolders(app);
    return true;
}

bool saveProject(AppContext& app, const std::string& path) {
    const auto text = projectFileText(projectOf(app.editor, app.project), projectFolder(path));
    if (!text) {
        showError(app.gui, "Could not save the project: " + text.failure().message + ".");
        return false;
    }
    if (const FileWriteResult written = writeFileAtomically(path, *text); !written) {
        showError(app.gui, "Could not create the file:\r\n" + path + "\r\n" +
                               fileWriteReason(*written.failure));
        return false;
    }
    return true;
}

void warnAboutSettingsNotInLayout(AppContext& app) {
    const ElementList& elements = app.editor.doc.elements;
    const bool extras = !app.project.animations.empty() ||
                        std::any_of(elements.begin(), elements.end(), [](const SpriteElement& e) {
                            return e.pivot || e.borders || e.padding;
                        });
    if (app.project.atlas == AtlasSettings{} && !extras) return;
    const std::string lost = extras ? "the atlas settings, pivots, borders and animations are"
                                    : "the atlas settings are";
    app.gui.showMessage("Info",
                        "The layout keeps only the sprites' paths, names, positions and sizes; " +
                            lost + " not in it. Save as an Atlas Project (*.vorlim) to keep them.",
                        MessageButtons::Ok, MessageIcon::None);
}

std::string sheetFigure(const AtlasData& data, std::size_t sheet) {
    const AtlasSheet& size = data.sheets[sheet];
    std::size_t frames = 0;
    long long covered = 0;
    for (const AtlasFrame& frame : data.frames) {
        if (frame.sheet != sheet) continue;
        ++frames;
        if (!frame.aliasOf) covered += frame.width * frame.height;
    }
    const double area = static_cast<double>(size.width) * static_cast<double>(size.height);
    return std::to_string(size.width) + " x " + std::to_string(size.height) + ", " +
           std::to_string(frames) + (frames == 1 ? " frame, " : " frames, ") +
           percent(area > 0 ? static_cast<double>(covered) / area : 0) + " filled";
}

std::string buildSummary(const AtlasOutcome& outcome) {
    std::string text;
    for (const BuiltAtlas& atlas : outcome.atlases) {
        for (std::size_t sheet = 0; sheet < atlas.data.sheets.size(); ++sheet) {
            text += atlas.sheetPaths[sheet] + ": " + sheetFigure(atlas.data, sheet) + "\r\n";
        }
    }
    return text;
}

void buildAtlas(AppContext& app) {
    if (app.editor.doc.elements.empty()) {
        app.gui.showMessage("Info", "There are no elements on the canvas to export.",
                            MessageButtons::Ok, MessageIcon::None);
        return;
    }
    if (projectPathOf(app).empty() && !saveProjectFileAs(app)) return;
    // The folders are listed anew, so that the canvas shows what is built.
    followProjectFolders(app);
    const std::string projectPath = projectPathOf(app);
    BuildRequest request;
    request.project = projectOf(app.editor, app.project);
    request.folder = projectFolder(projectPath);
    request.projectPath = projectPath;
    request.force = true;  // the user asked for it, and is shown what was built
    // The output is the user's own, set and shown in the Atlas tab.
    request.allowOutside = true;
    const std::string output = buildOutput(request, fileNameWithoutExtension(projectPath));
    BuildOutcome outcome;
    std::vector<SheetPicture> pictures;
    app.gui.runWithProgress("Building the atlas...", [&](WorkProgress& progress) {
        WithinProgress decoding(progress);
        AtlasProgress steps;
        steps.decoding = &decoding;
        steps.encoding = &decoding;
        outcome = buildProject(request, output, steps);
        if (!outcome.atlas.failure) pictures = sheetPictures(outcome.atlas);
    });
    const AtlasOutcome& atlas = outcome.atlas;
    std::string warnings;
    if (const std::string repeated = repeatedNamesWarning(app.editor.doc); !repeated.empty()) {
        warnings += repeated + "\r\n";
    }
    for (const AtlasWarning& warning : atlas.warnings) warnings += warning.text + "\r\n";
    if (atlas.failure) {
        std::string text = "The atlas was not built";
        text += atlas.failure->message.empty() ? "." : ":\r\n" + atlas.failure->message;
        if (!warnings.empty()) text += "\r\n\r\n" + warnings;
        showError(app.gui, text);
        return;
    }
    std::string text = "The atlas has been built:\r\n" + buildSummary(atlas);
    if (!warnings.empty()) text += "\r\n" + warnings;
    app.gui.showPictures("Success", text, pictures);
}

}  // namespace vorlim
