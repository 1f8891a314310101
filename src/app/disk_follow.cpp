/*
 * Keeps the document in step with the image files and project folders on disk. A background event
 * leads to followDisk, which takes the settled changes from the watch, lets followProjectFolders
 * add and remove sprites, reads rewritten pictures again and hands the watch the new lists. The
 * folder tree is shared between the two halves: followProjectFolders stores it while listing the
 * folders, and refreshDiskWatch scans for itself only when the project's folders are no longer
 * those the tree was read for.
 */
#include "app/disk_follow.h"

#include <algorithm>
#include <filesystem>
#include <map>
#include <set>

#include "app/animation_panel.h"
#include "app/app_context.h"
#include "app/auto_arrange.h"
#include "app/dialog_folders.h"
#include "app/save_prompt.h"
#include "app/sheet_view.h"
#include "app/status_bar.h"
#include "base/path_text.h"
#include "document/image_batch.h"
#include "document/image_import.h"
#include "document/undo.h"
#include "io/file_read.h"
#include "project/project_folders.h"

namespace vorlim {

struct DiskFollowAccess {
    static DiskFollow::State& of(AppContext& app) { return app.disk.state_; }
};

namespace {

auto& follow(AppContext& app) {
    return DiskFollowAccess::of(app);
}

std::string sprites(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " sprite" : " sprites");
}

// Expects the indices in ascending order. They are erased from the back so that the ones still to
// come stay valid: for 1 and 3, erasing 3 first leaves 1 where it was.
void removeSprites(AppContext& app, const std::vector<std::size_t>& indices) {
    Document& doc = app.editor.doc;
    std::vector<std::string> names;
    std::vector<std::string> paths;
    for (auto at = indices.rbegin(); at != indices.rend(); ++at) {
        const auto index = static_cast<std::ptrdiff_t>(*at);
        names.push_back(doc.elements[*at].name);
        paths.push_back(doc.elements[*at].sourcePath);
        doc.elements.erase(doc.elements.begin() + index);
    }
    dropFramesOfRemovedSprites(app, names);
    // Runs after all the erasures, because a path shared by two removed sprites is unused only
    // once both are gone.
    for (const std::string& path : paths) releaseCacheEntryIfUnused(doc, path);
    // The erasures shift positions, so a selectedIndex left as it was could now mean another
    // sprite.
    doc.selectedIndex = -1;
    for (SpriteElement& e : doc.elements) e.selected = 0;
}

// The folders' added files that decoded, as sprites named by their path below the folder;
// the number added.
std::size_t addFolderFiles(AppContext& app, const std::vector<FolderEntry>& files) {
    ElementList& elements = app.editor.doc.elements;
    const std::size_t before = elements.size();
    std::vector<std::string> paths;
    std::map<std::string, std::string> names;
    for (const FolderEntry& file : files) {
        paths.push_back(file.path);
        names.emplace(file.path, folderSpriteName(file));
    }
    if (!addImageFiles(app.editor, paths)) return 0;
    // New sprites stand from `before` on. They are matched to their files by path and not by
    // position, since a file that gave no sprite would shift the names of those after it.
    for (std::size_t i = before; i < elements.size(); ++i) {
        // For example, "ui/box.9" becomes "ui/box" if the import left the ".9" out of the sprite's
        // name, and stays whole if the import kept it.
        std::string name = names[elements[i].sourcePath];
        // A 9-patch image's sprite is named without its ".9", as the Add names it.
        if (name.ends_with(".9") && !elements[i].name.ends_with(".9")) name.resize(name.size() - 2);
        elements[i].name = std::move(name);
    }
    return elements.size() - before;
}

DiskWatch& watchOf(AppContext& app) {
    std::unique_ptr<DiskWatch>& watch = follow(app).watch;
    if (!watch) {
        GuiPlatform* gui = &app.gui;
        DiskWatch::Options options;
        // The wake runs on the watch's own thread, so it only posts an event; the document is
        // touched later, when the event loop calls followDisk.
        options.wake = [gui] { gui->postBackgroundEvent(); };
        watch = std::make_unique<DiskWatch>(std::move(options));
    }
    return *watch;
}

// Reads each file again whose picture is cached.
void readAgain(AppContext& app, const std::set<std::string>& files) {
    Document& doc = app.editor.doc;
    std::size_t changed = 0;
    std::string first;
    for (const std::string& path : files) {
        if (!doc.imageCache.contains(path)) continue;
        PreparedImage prepared = prepareImage(path);
        // Half written, or gone: the picture stays as it was until the file reads again.
        if (!prepared.entry) continue;
        adoptPreparedImage(doc, path, std::move(prepared));
        if (first.empty()) first = std::string(fileNameOf(path));
        ++changed;
    }
    if (changed > 0) {
        app.editor.views().rebuildSpriteList();
        app.editor.views().redrawCanvas();
        repackSheetView(app);
        // The set is sorted, so the file named is the first by path that could be read; with three
        // read the text ends in "and 2 more".
        showStatusMessage(app,
                          "Read again from disk: " + first +
                              (changed > 1 ? " and " + std::to_string(changed - 1) + " more" : ""));
    }
}

// Those of the cached files (of `noticed`, or all) whose stamp is no longer the one they were
// read with: a notice of a file looked at but not written (its mode, say) reads nothing again.
std::set<std::string> changedFiles(const Document& doc, const NoticedChanges& noticed) {
    std::set<std::string> changed;
    // A cached file without a recorded stamp counts as changed, and so does one that gives no
    // stamp now. Listing it does no harm to the picture, as readAgain keeps the old one when the
    // file does not decode.
    const auto look = [&](const std::string& path) {
        const auto known = doc.imageStamps.find(path);
        if (known == doc.imageStamps.end() || fileStamp(path) != known->second) {
            changed.insert(path);
        }
    };
    if (noticed.every) {
        for (const auto& [path, entry] : doc.imageCache) look(path);
    } else {
        for (const std::string& path : noticed.files) {
            if (doc.imageCache.contains(path)) look(path);
        }
    }
    return changed;
}

}  // namespace

void addFolder(AppContext& app) {
    Settings& settings = app.gui.settings();
    const std::string chosen = app.gui.chooseFolder("Select a folder of images",
                                                    dialogFolder(settings, DialogKind::Images));
    if (chosen.empty()) return;
    // Remembered as a chosen file's folder is: the dialog starts beside it next time.
    rememberDialogFolder(settings, DialogKind::Images,
                         (std::filesystem::path(chosen) / "x").string());
    addFolderPaths(app, {chosen});
}

void addFolderPaths(AppContext& app, const std::vector<std::string>& folders) {
    std::vector<ProjectFolder>& kept = app.project.folders;
    const std::size_t before = kept.size();
    for (const std::string& folder : folders) {
        // Two spellings of a folder must compare equal to be known as one: "art/../art/ui" and
        // "art/ui" both become "art/ui". This works on the text alone and does not look at the
        // disk.
        const std::string path = std::filesystem::path(folder).lexically_normal().generic_string();
        const bool known = std::any_of(kept.begin(), kept.end(),
                                       [&](const ProjectFolder& f) { return f.path == path; });
        if (!known) kept.push_back({path, {}, {}});
    }
    // followProjectFolders records its own snapshot when sprites came or went, so one is recorded
    // here only for a new folder that brought none. A folder already in the list records nothing.
    if (!followProjectFolders(app) && kept.size() != before) {
        // A folder without images yet is followed all the same.
        pushUndoSnapshot(app.editor);
        showStatusMessage(app, "The folder holds no images yet; new ones will be added");
    }
}

bool followProjectFolders(AppContext& app) {
    ElementList& elements = app.editor.doc.elements;
    std::vector<std::string> paths;
    for (const SpriteElement& e : elements) paths.push_back(e.sourcePath);
    const FolderFollowing following = followFolders(app.project.folders, paths);
    // Stored before the early returns, so that refreshDiskWatch finds the tree current and does
    // not scan the same folders a second time.
    follow(app).listedFor = app.project.folders;
    follow(app).tree = following.watched;
    if (following.added.empty() && following.removed.empty()) return false;
    // The removed indices are positions in `paths`, which was filled in step with the elements, so
    // the elements must not change before this call.
    removeSprites(app, following.removed);
    const std::size_t added = addFolderFiles(app, following.added);
    // Files that came but gave no sprite leave nothing to undo or to tell.
    if (added == 0 && following.removed.empty()) return false;
    if (added > 0) {
        autoArrange(app.editor);  // refreshes the views and records the one snapshot
    } else {
        EditorViews& views = app.editor.views();
        views.rebuildSpriteList();
        views.showProperties(-1);
        views.redrawCanvas();
        pushUndoSnapshot(app.editor);
    }
    // With two added and one removed this reads "From the folders: added 2 sprites, removed 1
    // sprite whose file is gone".
    std::string text = "From the folders: ";
    if (added > 0) text += "added " + sprites(added);
    if (added > 0 && !following.removed.empty()) text += ", ";
    if (!following.removed.empty()) {
        text += "removed " + sprites(following.removed.size()) + " whose file is gone";
    }
    showStatusMessage(app, text);
    return true;
}

void followDisk(AppContext& app) {
    if (!follow(app).watch) return;
    const std::optional<NoticedChanges> changes = follow(app).watch->take();
    if (!changes) return;
    // Folders come first, so that changedFiles looks at the cache as it is after sprites were
    // removed and added.
    const bool followed = (changes->folders || changes->every) && followProjectFolders(app);
    readAgain(app, changedFiles(app.editor.doc, *changes));
    // Background events leave the document's status alone; sprites that came or went change it.
    if (followed) refreshDocumentStatus(app);
    refreshDiskWatch(app);
}

void refreshDiskWatch(AppContext& app) {
    const ElementList& elements = app.editor.doc.elements;
    auto& state = follow(app);
    if (state.listedFor != app.project.folders) {
        state.tree.clear();
        for (const ProjectFolder& folder : app.project.folders) {
            const FolderScan scan = scanProjectFolder(folder);
            state.tree.insert(state.tree.end(), scan.folders.begin(), scan.folders.end());
        }
        state.listedFor = app.project.folders;
    }
    // With nothing to watch, no watch is made. Once there is one, empty lists are handed over too,
    // or it would go on watching the files of before.
    if (elements.empty() && state.tree.empty() && !state.watch) return;
    std::vector<std::string> files;
    files.reserve(elements.size());
    for (const SpriteElement& e : elements) files.push_back(e.sourcePath);
    // DiskWatch::watch compares the lists as they are, so sorting and dropping repeats keeps a
    // mere reordering of sprites, or two sprites of one file, from setting the watch up again.
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    watchOf(app).watch(files, state.tree);
}

}  // namespace vorlim
