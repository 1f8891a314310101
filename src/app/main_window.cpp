#include "app/main_window.h"

#include <algorithm>

#include "app/application.h"

namespace vorlim {

namespace {

PixelRect placed(int x, int y, int width, int height) {
    return {x, y, std::max(width, 0), std::max(height, 0)};
}

// The property rows are laid out from these three numbers.
constexpr int kLabelX = 5;
constexpr int kLabelWidth = 55;
constexpr int kFieldWidth = 120;

constexpr int kFieldX = kLabelX + kLabelWidth + 5;
constexpr int kFirstFieldY = 10;
constexpr int kRowStep = 30;
constexpr int kLabelDrop = 2;
constexpr int kLabelHeight = 20;
constexpr int kFieldHeight = 25;

struct PropertyRow {
    const char* label;
    ControlId field;
    bool digitsOnly;
};

constexpr PropertyRow kPropertyRows[] = {
    {"Name:", nameField, false},  {"X:", xField, true},           {"Y:", yField, true},
    {"Width:", widthField, true}, {"Height:", heightField, true},
};

// Under the aspect box: the pivot's x and y, and the borders left, top, right and bottom.
struct SharedRow {
    const char* label;
    std::vector<ControlId> fields;
    bool digitsOnly;
};

constexpr int kSharedGap = 4;

const SharedRow kSharedRows[] = {
    {"Pivot:", {pivotXField, pivotYField}, false},
    {"Borders:", {borderLeftField, borderTopField, borderRightField, borderBottomField}, true},
};

ControlSpec control(int id, ControlKind kind, int parent, PixelRect geometry,
                    std::string text = {}) {
    ControlSpec controlSpec;
    controlSpec.id = id;
    controlSpec.kind = kind;
    controlSpec.parent = parent;
    controlSpec.geometry = geometry;
    controlSpec.text = std::move(text);
    return controlSpec;
}

}  // namespace

ResizableGeometry resizableGeometry(int w, int h, const SideLayout& side) {
    const int wider = side.width - kSidePanelWidth;
    const int filterDrop = side.filterShown ? 30 : 0;
    return {
        placed(5, 5, side.width, h - 10),
        placed(225 + wider, 5, w - 235 - wider, h - 30),
        placed(5, 40 + filterDrop, 200 + wider, h - 390 - filterDrop),
        placed(5, h - 345, 200, 300),
        placed(5, 40, 200 + wider, 25),
        // The gap between the panel and the canvas area is the handle.
        placed(220 + wider, 5, 5, h - 10),
    };
}

int sidePanelWidthAt(int splitterX, int windowWidth) {
    const int widest = std::min(kMaxSidePanelWidth, windowWidth / 2);
    return std::clamp(splitterX - 5, kSidePanelWidth, std::max(kSidePanelWidth, widest));
}

std::vector<ControlSpec> mainWindowControls(int w, int h, int canvasWidth, int canvasHeight) {
    const ResizableGeometry g = resizableGeometry(w, h);
    std::vector<ControlSpec> controls;
    controls.push_back(control(sidePanel, ControlKind::TabControl, kNoControl, g.sidePanel));
    controls.push_back(
        control(addButton, ControlKind::PushButton, sidePanel, {5, 5, 65, 30}, "Add..."));
    controls.push_back(
        control(deleteButton, ControlKind::PushButton, sidePanel, {75, 5, 65, 30}, "Delete"));
    controls.push_back(
        control(layoutButton, ControlKind::PushButton, sidePanel, {145, 5, 65, 30}, "Layout"));
    controls.push_back(control(filterField, ControlKind::TextField, sidePanel, g.filterField));
    controls.push_back(control(spriteList, ControlKind::RowList, sidePanel, g.spriteList));
    controls.push_back(
        control(propertyFrame, ControlKind::FramedContainer, sidePanel, g.propertyFrame));

    int fieldY = kFirstFieldY;
    for (const PropertyRow& row : kPropertyRows) {
        controls.push_back(control(kNoControl, ControlKind::Label, propertyFrame,
                                   {kLabelX, fieldY + kLabelDrop, kLabelWidth, kLabelHeight},
                                   row.label));
        ControlSpec field = control(row.field, ControlKind::TextField, propertyFrame,
                                    {kFieldX, fieldY, kFieldWidth, kFieldHeight});
        field.digitsOnly = row.digitsOnly;
        controls.push_back(field);
        fieldY += kRowStep;
    }
    controls.push_back(control(lockAspectBox, ControlKind::CheckBox, propertyFrame,
                               {kFieldX, fieldY, kFieldWidth + 10, kFieldHeight},
                               "Lock aspect ratio"));
    // Fields that share a row split its width, a small gap between them.
    for (const SharedRow& row : kSharedRows) {
        fieldY += kRowStep;
        controls.push_back(control(kNoControl, ControlKind::Label, propertyFrame,
                                   {kLabelX, fieldY + kLabelDrop, kLabelWidth, kLabelHeight},
                                   row.label));
        const int count = static_cast<int>(row.fields.size());
        const int width = (kFieldWidth - (count - 1) * kSharedGap) / count;
        for (int i = 0; i < count; ++i) {
            ControlSpec field = control(
                row.fields[static_cast<std::size_t>(i)], ControlKind::TextField, propertyFrame,
                {kFieldX + i * (width + kSharedGap), fieldY, width, kFieldHeight});
            field.digitsOnly = row.digitsOnly;
            controls.push_back(field);
        }
    }

    controls.push_back(control(sideSplitter, ControlKind::Splitter, kNoControl, g.sideSplitter));
    controls.push_back(control(canvasArea, ControlKind::ScrollArea, kNoControl, g.canvasArea));
    controls.push_back(
        control(canvasView, ControlKind::Canvas, canvasArea, {0, 0, canvasWidth, canvasHeight}));
    return controls;
}

void relayout(GuiPlatform& gui, const SideLayout& side) {
    const WindowSize size = gui.windowSize();
    const ResizableGeometry g =
        resizableGeometry(size.innerWidth, size.innerHeightWithMenuBar, side);
    gui.setGeometry(sidePanel, g.sidePanel);
    gui.setGeometry(canvasArea, g.canvasArea);
    gui.setGeometry(sheetView, g.canvasArea);
    gui.setGeometry(spriteList, g.spriteList);
    gui.setGeometry(propertyFrame, g.propertyFrame);
    gui.setGeometry(filterField, g.filterField);
    gui.setGeometry(sideSplitter, g.sideSplitter);
}

std::string aboutText() {
    const std::string rule(60, '-');
    const char* crlf = "\r\n";
    std::string text;
    text += std::string(kWindowTitle) + " by the Vorlim team" + crlf;
    text += std::string("Copyright (c) the Vorlim team. All rights reserved.") + crlf;
    text += rule + crlf;
    text += crlf;
    text += std::string(
                "A visual tool to create spritesheets and export data for game engines like "
                "Sparrow and Starling.") +
            crlf;
    text += std::string("Fully compatible with the vorlim_physics plugin of Vorlim Studio.") + crlf;
    // An empty line under the text, as under the first rule.
    text += crlf;
    text += rule + crlf;
    return text;
}

void showAbout(GuiPlatform& gui) {
    gui.showMessage(kAboutTitle, aboutText(), MessageButtons::Ok, MessageIcon::None);
}

}  // namespace vorlim
