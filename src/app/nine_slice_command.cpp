#include "app/nine_slice_command.h"

#include "app/status_bar.h"
#include "base/quoted_text.h"

namespace vorlim {

void previewNineSlice(AppContext& app) {
    const Document& doc = app.editor.doc;
    const auto info = [&](const std::string& text) {
        app.gui.showMessage("Info", text, MessageButtons::Ok, MessageIcon::None);
    };
    if (doc.selectedIndex < 0 ||
        static_cast<std::size_t>(doc.selectedIndex) >= doc.elements.size()) {
        info("Select a sprite with 9-slice borders to see it stretched.");
        return;
    }
    const SpriteElement& sprite = doc.elements[static_cast<std::size_t>(doc.selectedIndex)];
    if (!sprite.borders || *sprite.borders == AtlasInsets{}) {
        info(quoted(sprite.name) + " has no 9-slice borders: give them in its Borders fields.");
        return;
    }
    const std::optional<Image> picture = loadSpritePicture(sprite.sourcePath);
    if (!picture) {
        info(quoted(sprite.sourcePath) + " is " + skipReason(sprite.sourcePath) + ".");
        return;
    }
    app.gui.showNineSlicePreview("9-Slice Preview - " + sprite.name, *picture, *sprite.borders);
}

}  // namespace vorlim
