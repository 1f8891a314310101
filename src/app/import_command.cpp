#include "app/import_command.h"

#include <map>
#include <variant>

#include "app/dialog_folders.h"
#include "app/status_bar.h"
#include "document/codecs/image_codecs.h"
#include "document/image_import.h"
#include "document/quoted_text.h"
#include "export/auto_arrange.h"
#include "export/nine_patch.h"

namespace vorlim {

std::vector<std::string> chooseImageFiles(GuiPlatform& gui) {
    Settings& settings = gui.settings();
    std::vector<std::string> paths =
        gui.chooseFilesToOpen("Select one or more images",
                              {{"Image Files", "*.png;*.jpg;*.bmp;*.gif"}, {"All Files", "*.*"}},
                              dialogFolder(settings, DialogKind::Images));
    if (!paths.empty()) rememberDialogFolder(settings, DialogKind::Images, paths.front());
    return paths;
}

void addImages(AppContext& app) {
    addImagePaths(app, chooseImageFiles(app.gui));
}

namespace {

// A 9-patch image is added without its markers: named without its ".9", with the borders they
// give. Those whose markers do not read are left out, each with why.
std::vector<std::string> ninePatchesRefused(const std::vector<std::string>& paths,
                                            std::vector<std::string>& accepted,
                                            std::map<std::string, AtlasInsets>& borders) {
    std::vector<std::string> refusals;
    for (const std::string& path : paths) {
        if (!isNinePatchPath(path)) {
            accepted.push_back(path);
            continue;
        }
        const std::optional<Image> marked = loadImageFile(path);
        // One that does not decode is skipped as any other file is.
        if (!marked) {
            accepted.push_back(path);
            continue;
        }
        auto read = readNinePatch(*marked);
        if (const auto* reason = std::get_if<std::string>(&read)) {
            refusals.push_back(quoted(path) + ": " + *reason);
            continue;
        }
        borders[path] = std::get<NinePatch>(read).borders;
        accepted.push_back(path);
    }
    return refusals;
}

}  // namespace

void addImagePaths(AppContext& app, const std::vector<std::string>& given) {
    if (given.empty()) return;
    std::vector<std::string> paths;
    std::map<std::string, AtlasInsets> ninePatchBorders;
    const std::vector<std::string> refused = ninePatchesRefused(given, paths, ninePatchBorders);
    if (!refused.empty()) {
        std::string text = "These 9-patch images were not added, as their markers do not read:";
        for (const std::string& refusal : refused) text += "\r\n" + refusal;
        app.gui.showMessage("Error", text, MessageButtons::Ok, MessageIcon::None);
    }
    if (paths.empty()) return;
    std::vector<std::string> skipped;
    std::vector<std::string> outOfMemory;
    ElementList& elements = app.editor.doc.elements;
    const std::size_t before = elements.size();
    const bool added = addImageFiles(app.editor, paths, &skipped, &outOfMemory);
    for (std::size_t i = before; i < elements.size(); ++i) {
        const auto patch = ninePatchBorders.find(elements[i].sourcePath);
        if (patch == ninePatchBorders.end()) continue;
        elements[i].name = std::string(withoutNinePatchMark(elements[i].name));
        elements[i].borders = patch->second;
    }
    if (added) autoArrange(app.editor);
    if (!skipped.empty()) {
        showStatusMessage(app, skippedFilesMessage(skipped));
    } else if (added && outOfMemory.empty()) {
        showStatusMessage(app, "Added " + std::to_string(paths.size()) +
                                   (paths.size() == 1 ? " sprite" : " sprites"));
    }
    // Memory running out is not the files' fault: it is an error, not a skip.
    if (!outOfMemory.empty()) {
        app.gui.showMessage(
            "Error",
            "Memory ran out while reading " + quoted(outOfMemory.front()) +
                (outOfMemory.size() > 1 ? " and " + std::to_string(outOfMemory.size() - 1) + " more"
                                        : std::string()) +
                "; " + (outOfMemory.size() > 1 ? "they were" : "it was") + " not added.",
            MessageButtons::Ok, MessageIcon::None);
    }
}

}  // namespace vorlim
