#include "document/layout_files.h"

#include <string_view>

#include "document/io/file_read.h"
#include "document/io/file_write.h"
#include "document/layout_text.h"
#include "document/undo.h"

namespace vorlim {

namespace {

bool hasLayoutExtension(std::string_view fileName) {
    const std::size_t dot = fileName.rfind('.');
    if (dot == std::string_view::npos || dot == 0) return false;
    const std::string_view extension = fileName.substr(dot + 1);
    if (extension.find(' ') != std::string_view::npos) return false;
    constexpr std::string_view kLayout = "layout";
    if (extension.size() != kLayout.size()) return false;
    for (std::size_t i = 0; i < kLayout.size(); ++i) {
        char c = extension[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != kLayout[i]) return false;
    }
    return true;
}

}  // namespace

std::string layoutSavePath(const std::string& chosenPath) {
    const std::size_t slash = chosenPath.find_last_of("/\\");
    const std::string_view fileName =
        std::string_view(chosenPath).substr(slash == std::string::npos ? 0 : slash + 1);
    return hasLayoutExtension(fileName) ? chosenPath : chosenPath + ".layout";
}

LayoutReadResult readLayoutFile(Editor& editor, const std::string& path) {
    if (pathKind(path) != PathKind::RegularFile) return LayoutReadResult::NothingToRead;
    const std::optional<FileStamp> stamp = fileStamp(path);
    if (!stamp || stamp->size <= 0) return LayoutReadResult::NothingToRead;
    const std::optional<std::vector<std::uint8_t>> bytes = readWholeFile(path);
    if (!bytes) return LayoutReadResult::CouldNotRead;
    if (bytes->empty()) return LayoutReadResult::NothingToRead;

    std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    text = text.substr(0, text.find('\0'));
    loadLayoutText(editor, text);
    clearUndoHistory(editor);
    pushUndoSnapshot(editor);
    return LayoutReadResult::Loaded;
}

bool writeLayoutFile(const Editor& editor, const std::string& path) {
    return writeFileAtomically(path, serializeLayout(editor.doc.elements));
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
