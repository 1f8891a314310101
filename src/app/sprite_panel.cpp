#include "app/sprite_panel.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <variant>

#include "app/animation_panel.h"
#include "app/app_context.h"
#include "app/main_window.h"
#include "app/number_text.h"
#include "app/repeated_names.h"
#include "app/slice_fields.h"
#include "app/view_commands.h"
#include "canvas/canvas_selection.h"
#include "document/undo.h"

namespace vorlim {

struct SpritePanelAccess {
    static SpritePanel::State& of(AppContext& app) { return app.spritePanel.state_; }
};

namespace {

auto& panel(AppContext& app) {
    return SpritePanelAccess::of(app);
}

bool isElementIndex(const Document& doc, int index) {
    return index >= 0 && static_cast<std::size_t>(index) < doc.elements.size();
}

// The element whose values the frame shows: the one of the highlighted row.
SpriteElement* highlightedElement(AppContext& app) {
    const int row = app.gui.highlightedRow(spriteList);
    if (row < 0) return nullptr;
    const int index = app.gui.rowItemData(spriteList, row);
    if (!isElementIndex(app.editor.doc, index)) return nullptr;
    return &app.editor.doc.elements[static_cast<std::size_t>(index)];
}

float* numberFieldTarget(SpriteElement& element, int field) {
    switch (field) {
        case xField:
            return &element.x;
        case yField:
            return &element.y;
        case widthField:
            return &element.width;
        case heightField:
            return &element.height;
        default:
            return nullptr;
    }
}

constexpr int kBorderFields[] = {borderLeftField, borderTopField, borderRightField,
                                 borderBottomField};

void showSliceFields(GuiPlatform& gui, const SpriteElement& element) {
    const auto& pivot = element.pivot;
    gui.setText(pivotXField, pivot ? pivotText(pivot->x) : "");
    gui.setText(pivotYField, pivot ? pivotText(pivot->y) : "");
    const auto& b = element.borders;
    const long long values[] = {b ? b->left : 0, b ? b->top : 0, b ? b->right : 0,
                                b ? b->bottom : 0};
    for (std::size_t i = 0; i < std::size(kBorderFields); ++i) {
        gui.setText(kBorderFields[i], b ? std::to_string(values[i]) : "");
    }
}

}  // namespace

namespace {

// ASCII letters in either case, anywhere in the name.
bool matchesFilter(const std::string& name, const std::string& filter) {
    if (filter.empty()) return true;
    const auto folded = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    const auto it = std::search(name.begin(), name.end(), filter.begin(), filter.end(),
                                [&](char a, char b) { return folded(a) == folded(b); });
    return it != name.end();
}

}  // namespace

void SpritePanel::setSideWidth(GuiPlatform& gui, int width) {
    if (width == state_.side.width) return;
    state_.side.width = width;
    relayout(gui, state_.side);
}

void rebuildSpriteList(AppContext& app) {
    GuiPlatform& gui = app.gui;
    const Document& doc = app.editor.doc;
    const std::string filter = gui.text(filterField);
    const int iconSide = gui.smallIconSize();
    std::vector<std::shared_ptr<const Image>> thumbnails;
    for (const SpriteElement& element : doc.elements) {
        if (auto entry = doc.imageCache.find(element.sourcePath); entry != doc.imageCache.end()) {
            thumbnails.push_back(entry->second.thumbnail);
        }
    }
    app.icons.prepare(thumbnails, iconSide);
    gui.clearRows(spriteList);
    const auto counts = nameCounts(doc);
    int highlighted = -1;
    std::vector<int> selectedRows;
    int row = 0;
    for (std::size_t i = 0; i < doc.elements.size(); ++i) {
        const SpriteElement& element = doc.elements[i];
        const bool kept = static_cast<int>(i) == panel(app).keptByFilter && element.selected == 1;
        if (!kept && !matchesFilter(element.name, filter)) continue;
        const Image* icon = nullptr;
        if (auto entry = doc.imageCache.find(element.sourcePath); entry != doc.imageCache.end()) {
            icon = app.icons.iconFor(entry->second.thumbnail, iconSide);
        }
        const int index = static_cast<int>(i);
        gui.appendRow(spriteList, spriteRowText(element.name, counts.at(element.name)), icon,
                      index);
        if (element.selected == 1) {
            highlighted = row;
            selectedRows.push_back(row);
        }
        ++row;
    }
    if (selectedRows.size() > 1) {
        gui.setSelectedRows(spriteList, selectedRows);
    } else {
        gui.setHighlightedRow(spriteList, highlighted);
    }
    app.icons.dropReleased();
}

void showSpriteFilter(AppContext& app) {
    if (!panel(app).side.filterShown) {
        panel(app).side.filterShown = true;
        app.gui.setVisible(filterField, true);
        relayout(app.gui, panel(app).side);
    }
    app.gui.setFocus(filterField);
}

void hideSpriteFilter(AppContext& app) {
    panel(app).keptByFilter = -1;
    if (!panel(app).side.filterShown) return;
    panel(app).side.filterShown = false;
    const bool filtered = !app.gui.text(filterField).empty();
    app.gui.setText(filterField, "");
    app.gui.setVisible(filterField, false);
    relayout(app.gui, panel(app).side);
    if (filtered) rebuildSpriteList(app);
}

void onSpriteFilterEdit(AppContext& app) {
    panel(app).keptByFilter = -1;
    rebuildSpriteList(app);
}

void showProperties(AppContext& app, int index) {
    GuiPlatform& gui = app.gui;
    const Document& doc = app.editor.doc;
    if (index == -1 || !isElementIndex(doc, index)) {
        gui.setVisible(propertyFrame, false);
        gui.setEnabled(deleteButton, false);
        return;
    }
    const SpriteElement& element = doc.elements[static_cast<std::size_t>(index)];
    gui.setVisible(propertyFrame, true);
    gui.setText(nameField, element.name);
    gui.setText(xField, formatWholeNumber(element.x));
    gui.setText(yField, formatWholeNumber(element.y));
    gui.setText(widthField, formatWholeNumber(element.width));
    gui.setText(heightField, formatWholeNumber(element.height));
    gui.setChecked(lockAspectBox, element.lockAspect != 0);
    showSliceFields(gui, element);
    gui.setEnabled(deleteButton, true);
}

void onSpriteListSelect(AppContext& app) {
    Document& doc = app.editor.doc;
    const std::vector<int> rows = app.gui.selectedRows(spriteList);
    if (rows.size() > 1) {
        std::vector<int> indices;
        for (const int selected : rows)
            indices.push_back(app.gui.rowItemData(spriteList, selected));
        const int current = app.gui.highlightedRow(spriteList);
        selectOnly(doc, indices, current < 0 ? -1 : app.gui.rowItemData(spriteList, current));
        showProperties(app, -1);
        app.gui.setEnabled(deleteButton, true);
        app.views.redrawCanvas();
        return;
    }
    for (SpriteElement& element : doc.elements) element.selected = 0;
    const int row = app.gui.highlightedRow(spriteList);
    if (row < 0) {
        doc.selectedIndex = -1;
        showProperties(app, -1);
    } else {
        const int index = app.gui.rowItemData(spriteList, row);
        if (isElementIndex(doc, index)) {
            doc.elements[static_cast<std::size_t>(index)].selected = 1;
            doc.selectedIndex = index;
            showProperties(app, index);
        }
    }
    app.views.redrawCanvas();
    if (doc.selectedIndex >= 0) scrollToSprite(app, doc.selectedIndex);
}

void applyFieldEdit(AppContext& app, int field, ControlEventType type) {
    SpriteElement* element = highlightedElement(app);
    if (!element) return;
    const std::string text = app.gui.text(field);
    if (field == nameField) {
        const auto index = static_cast<int>(element - app.editor.doc.elements.data());
        followSpriteRename(app, index, element->name, text);
        element->name = text;
        // A name that leaves the filter behind must not take the sprite out of the list, or
        // the next keystroke would find no sprite to rename.
        if (!app.gui.text(filterField).empty()) panel(app).keptByFilter = index;
        app.views.rebuildSpriteList();
        if (type == ControlEventType::LostFocus) endSpriteRename(app);
    } else if (float* target = numberFieldTarget(*element, field)) {
        *target = parseFieldNumber(text);
    } else {
        return;
    }
    app.views.redrawCanvas();
    if (type == ControlEventType::LostFocus) pushUndoSnapshot(app.editor);
}

void applySliceFieldEdit(AppContext& app) {
    SpriteElement* element = highlightedElement(app);
    if (!element) return;
    GuiPlatform& gui = app.gui;
    const auto pivot =
        pivotFromFields(element->pivot, gui.text(pivotXField), gui.text(pivotYField));
    std::array<std::string, 4> borderTexts;
    for (std::size_t i = 0; i < borderTexts.size(); ++i)
        borderTexts[i] = gui.text(kBorderFields[i]);
    const auto borders =
        bordersFromFields(element->borders, borderTexts, pictureSizeOf(app.editor.doc, *element));
    const std::string* refusal = std::get_if<std::string>(&pivot);
    if (!refusal) refusal = std::get_if<std::string>(&borders);
    if (refusal) {
        showSliceFields(gui, *element);
        gui.showMessage("Error", "The value is refused: " + *refusal, MessageButtons::Ok,
                        MessageIcon::None);
        return;
    }
    const auto& newPivot = std::get<std::optional<AtlasPivot>>(pivot);
    const auto& newBorders = std::get<std::optional<AtlasInsets>>(borders);
    const bool same = newPivot == element->pivot && newBorders == element->borders;
    element->pivot = newPivot;
    element->borders = newBorders;
    // The fields show what was kept: a centre filled in, or both emptied.
    showSliceFields(gui, *element);
    if (same) return;
    app.views.redrawCanvas();
    pushUndoSnapshot(app.editor);
}

void onLockAspectToggle(AppContext& app) {
    SpriteElement* element = highlightedElement(app);
    if (!element) return;
    element->lockAspect = app.gui.isChecked(lockAspectBox) ? 1 : 0;
    pushUndoSnapshot(app.editor);
}

}  // namespace vorlim
