#include "document/layout_files.h"

#include <string_view>

#include "base/path_text.h"
#include "document/layout_text.h"
#include "document/undo.h"
#include "io/file_read.h"
#include "io/file_write.h"

namespace vorlim {

bool hasLayoutExtension(std::string_view path) {
    const std::optional<std::string_view> extension = fileExtensionOf(path);
    return extension && equalsIgnoringAsciiCase(*extension, "layout");
}

std::string layoutSavePath(const std::string& chosenPath) {
    return hasLayoutExtension(chosenPath) ? chosenPath : chosenPath + ".layout";
}

std::optional<std::vector<std::uint8_t>> readLayoutFileBytes(const std::string& path) {
    return readWholeFile(path, kMaxLayoutFileBytes);
}

LayoutReadResult readLayoutFile(Editor& editor, const std::string& path) {
    if (pathKind(path) != PathKind::RegularFile) return LayoutReadResult::NothingToRead;
    const std::optional<FileStamp> stamp = fileStamp(path);
    if (!stamp || stamp->size <= 0) return LayoutReadResult::NothingToRead;
    const std::optional<std::vector<std::uint8_t>> bytes = readLayoutFileBytes(path);
    if (!bytes) return LayoutReadResult::CouldNotRead;
    if (bytes->empty()) return LayoutReadResult::NothingToRead;

    if (!loadLayoutText(editor, layoutTextOf(*bytes))) return LayoutReadResult::Cancelled;
    clearUndoHistory(editor);
    pushUndoSnapshot(editor);
    return LayoutReadResult::Loaded;
}

bool writeLayoutFile(const Editor& editor, const std::string& path) {
    return static_cast<bool>(writeFileAtomically(path, serializeLayout(editor.doc.elements)));
}

void resetToEmptyLayout(Editor& editor) {
    clearImageCache(editor.doc);
    editor.doc.elements.clear();
    editor.doc.selectedIndex = -1;
    EditorViews& views = editor.views();
    views.rebuildSpriteList();
    views.showProperties(-1);
    views.redrawCanvas();
    views.setDeleteEnabled(false);
    clearUndoHistory(editor);
    pushUndoSnapshot(editor);
}

}  // namespace vorlim
