#include "app/dialog_folders.h"

#include <filesystem>

namespace vorlim {

namespace {

std::string keyOf(DialogKind kind) {
    switch (kind) {
        case DialogKind::Layout:
            return "folders/layout";
        case DialogKind::Images:
            return "folders/images";
        case DialogKind::Export:
            return "folders/export";
    }
    return "folders/other";
}

}  // namespace

std::string dialogFolder(const Settings& settings, DialogKind kind) {
    return settings.value(keyOf(kind)).value_or(std::string());
}

void rememberDialogFolder(Settings& settings, DialogKind kind, const std::string& chosenPath) {
    if (chosenPath.empty()) return;
    const std::string folder = std::filesystem::path(chosenPath).parent_path().string();
    if (!folder.empty()) settings.setValue(keyOf(kind), folder);
}

}  // namespace vorlim
