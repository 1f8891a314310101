#include "fake_platform.h"

#include <algorithm>
#include <cstring>
#include <thread>

namespace vorlim::testing {

namespace {
std::string flag(bool on) {
    return on ? "1" : "0";
}

template <typename T>
T takeFront(std::deque<T>& queue) {
    if (queue.empty()) return T{};
    T value = std::move(queue.front());
    queue.pop_front();
    return value;
}
}  // namespace

Event FakePlatform::control(int id, ControlEventType type) {
    Event event;
    event.kind = EventKind::Control;
    event.source = id;
    event.type = type;
    return event;
}

Event FakePlatform::click(int button) {
    return control(button, ControlEventType::Click);
}

Event FakePlatform::menu(int command) {
    Event event;
    event.kind = EventKind::Menu;
    event.source = command;
    return event;
}

Event FakePlatform::userTypes(int field, const std::string& newText) {
    at(field).text = newText;
    return control(field, ControlEventType::Changed);
}

Event FakePlatform::userLeaves(int field) {
    return control(field, ControlEventType::LostFocus);
}

Event FakePlatform::userHighlights(int row) {
    Control& list = at(spriteList);
    list.highlighted = row >= 0 && row < static_cast<int>(list.rows.size()) ? row : -1;
    list.selectedRows.clear();
    return control(spriteList, ControlEventType::SelectionChanged);
}

Event FakePlatform::userSelectsRows(const std::vector<int>& rows) {
    Control& list = at(spriteList);
    list.selectedRows = rows;
    list.highlighted = rows.empty() ? -1 : rows.back();
    if (rows.size() < 2) list.selectedRows.clear();
    return control(spriteList, ControlEventType::SelectionChanged);
}

Event FakePlatform::userToggles(int checkBox) {
    Control& box = at(checkBox);
    box.checked = !box.checked;
    return control(checkBox, ControlEventType::Click);
}

FakePlatform::Control& FakePlatform::at(int id) {
    return controls[id];
}

const FakePlatform::Control* FakePlatform::find(int id) const {
    auto it = controls.find(id);
    return it == controls.end() ? nullptr : &it->second;
}

bool FakePlatform::openMainWindow(int innerWidth, int innerHeight, const std::string& windowTitle) {
    record("openMainWindow");
    if (failWindow) return false;
    windowOpen = true;
    openedWidth = innerWidth;
    openedHeight = innerHeight;
    size = {innerWidth, innerHeight};
    title = windowTitle;
    return true;
}

void FakePlatform::setMenuBar(const std::vector<MenuSpec>& menuBar) {
    record("setMenuBar");
    menus = menuBar;
    for (const MenuSpec& m : menus) {
        for (const MenuItemSpec& item : m.items) {
            if (item.command == 0) continue;
            menuChecked[item.command] = item.checked;
            menuEnabled[item.command] = true;
        }
    }
}

void FakePlatform::setMenuChecked(int command, bool checked) {
    record("setMenuChecked " + std::to_string(command) + " " + flag(checked));
    if (menuChecked.count(command)) menuChecked[command] = checked;
}

void FakePlatform::setMenuEnabled(int command, bool enabled) {
    record("setMenuEnabled " + std::to_string(command) + " " + flag(enabled));
    if (menuEnabled.count(command)) menuEnabled[command] = enabled;
}

void FakePlatform::addShortcut(const std::string& keys, int command) {
    record("addShortcut " + keys);
    shortcuts.emplace_back(keys, command);
}

void FakePlatform::createControl(const ControlSpec& controlSpec) {
    record("createControl " + std::to_string(controlSpec.id));
    created.push_back(controlSpec);
    if (controlSpec.id == kNoControl) return;
    Control& c = controls[controlSpec.id];
    c.controlSpec = controlSpec;
    c.geometry = controlSpec.geometry;
    c.text = controlSpec.text;
}

void FakePlatform::setGeometry(int id, const PixelRect& g) {
    record("setGeometry " + std::to_string(id));
    if (controls.count(id)) controls[id].geometry = g;
}

void FakePlatform::setEnabled(int id, bool enabled) {
    record("setEnabled " + std::to_string(id) + " " + flag(enabled));
    if (controls.count(id)) controls[id].enabled = enabled;
}

void FakePlatform::setVisible(int id, bool visible) {
    record("setVisible " + std::to_string(id) + " " + flag(visible));
    if (controls.count(id)) controls[id].visible = visible;
}

void FakePlatform::setText(int id, const std::string& newText) {
    record("setText " + std::to_string(id) + " " + newText);
    if (controls.count(id)) controls[id].text = newText;
}

std::string FakePlatform::text(int id) const {
    const Control* c = find(id);
    return c ? c->text : std::string{};
}

void FakePlatform::setChecked(int id, bool checked) {
    record("setChecked " + std::to_string(id) + " " + flag(checked));
    if (controls.count(id)) controls[id].checked = checked;
}

bool FakePlatform::isChecked(int id) const {
    const Control* c = find(id);
    return c && c->checked;
}

void FakePlatform::clearRows(int id) {
    record("clearRows " + std::to_string(id));
    if (!controls.count(id)) return;
    controls[id].rows.clear();
    controls[id].highlighted = -1;
    controls[id].selectedRows.clear();
}

void FakePlatform::appendRow(int id, const std::string& rowText, const Image* icon, int itemData) {
    record("appendRow " + std::to_string(id) + " " + rowText);
    if (!controls.count(id)) return;
    Row row;
    row.text = rowText;
    if (icon) row.icon = *icon;
    row.itemData = itemData;
    controls[id].rows.push_back(std::move(row));
}

int FakePlatform::rowCount(int id) const {
    const Control* c = find(id);
    return c ? static_cast<int>(c->rows.size()) : 0;
}

int FakePlatform::highlightedRow(int id) const {
    const Control* c = find(id);
    return c ? c->highlighted : -1;
}

void FakePlatform::setHighlightedRow(int id, int row) {
    record("setHighlightedRow " + std::to_string(id) + " " + std::to_string(row));
    if (!controls.count(id)) return;
    Control& c = controls[id];
    c.highlighted = row >= 0 && row < static_cast<int>(c.rows.size()) ? row : -1;
    c.selectedRows.clear();
}

std::vector<int> FakePlatform::selectedRows(int id) const {
    const Control* c = find(id);
    if (!c) return {};
    if (!c->selectedRows.empty()) return c->selectedRows;
    if (c->highlighted >= 0) return {c->highlighted};
    return {};
}

void FakePlatform::setSelectedRows(int id, const std::vector<int>& rows) {
    record("setSelectedRows " + std::to_string(id) + " " + std::to_string(rows.size()));
    if (!controls.count(id)) return;
    Control& c = controls[id];
    c.selectedRows = rows;
    c.highlighted = rows.empty() ? -1 : rows.front();
}

int FakePlatform::rowItemData(int id, int row) const {
    const Control* c = find(id);
    if (!c || row < 0 || row >= static_cast<int>(c->rows.size())) return -1;
    return c->rows[static_cast<std::size_t>(row)].itemData;
}

void FakePlatform::setScrollInnerSize(int id, int innerWidth, int innerHeight) {
    record("setScrollInnerSize " + std::to_string(innerWidth) + " " + std::to_string(innerHeight));
    if (!controls.count(id)) return;
    controls[id].scrollWidth = innerWidth;
    controls[id].scrollHeight = innerHeight;
}

void FakePlatform::resizeCanvas(int id, int width, int height) {
    record("resizeCanvas " + std::to_string(width) + " " + std::to_string(height));
    if (controls.count(id)) controls[id].geometry = {0, 0, width, height};
}

void FakePlatform::setCanvasZoom(int id, Zoom zoom) {
    record("setCanvasZoom " + std::to_string(zoom.numerator) + "/" +
           std::to_string(zoom.denominator));
    if (id == canvasView) canvasZoom = zoom;
}

ScrollView FakePlatform::scrollView(int id) const {
    return id == canvasArea ? view : ScrollView{};
}

// Clamped as a scroll bar clamps: the view cannot scroll past the inner area.
void FakePlatform::setScrollPosition(int id, int x, int y) {
    record("setScrollPosition " + std::to_string(x) + " " + std::to_string(y));
    if (id != canvasArea || !controls.count(id)) return;
    const Control& area = controls[id];
    view.scrollX = std::clamp(x, 0, std::max(0, area.scrollWidth - view.viewWidth));
    view.scrollY = std::clamp(y, 0, std::max(0, area.scrollHeight - view.viewHeight));
}

void FakePlatform::presentCanvas(int id, const Image& picture, const PixelRect& changed) {
    record("presentCanvas " + std::to_string(id));
    presentations.push_back({changed, picture.width, picture.height});
    // Like a widget's backing store: only the changed region is taken over.
    if (!shownPicture || shownPicture->width != picture.width ||
        shownPicture->height != picture.height) {
        shownPicture = Image::create(picture.width, picture.height);
    }
    const PixelRect area = changed.intersected(boundsOf(picture));
    for (int y = area.top; y < area.bottom(); ++y) {
        std::memcpy(shownPicture->row(y) + static_cast<std::size_t>(area.left) * 4,
                    picture.row(y) + static_cast<std::size_t>(area.left) * 4,
                    static_cast<std::size_t>(area.width) * 4);
    }
}

std::vector<std::string> FakePlatform::chooseFilesToOpen(const std::string& dialogTitle,
                                                         const std::vector<FileFilter>& filters,
                                                         const std::string& folder) {
    record("dialog " + dialogTitle);
    dialogs.push_back({"open-many", dialogTitle, "", filters, folder});
    return takeFront(openManyAnswers);
}

std::string FakePlatform::chooseFileToOpen(const std::string& dialogTitle,
                                           const std::string& initialName,
                                           const std::vector<FileFilter>& filters,
                                           const std::string& folder) {
    record("dialog " + dialogTitle);
    dialogs.push_back({"open", dialogTitle, initialName, filters, folder});
    return takeFront(openAnswers);
}

std::string FakePlatform::chooseFolder(const std::string& dialogTitle, const std::string& folder) {
    record("dialog " + dialogTitle);
    dialogs.push_back({"folder", dialogTitle, "", {}, folder});
    return takeFront(openAnswers);
}

std::string FakePlatform::chooseFileToSave(const std::string& dialogTitle,
                                           const std::string& initialName,
                                           const std::vector<FileFilter>& filters,
                                           const std::string& folder) {
    record("dialog " + dialogTitle);
    dialogs.push_back({"save", dialogTitle, initialName, filters, folder});
    return takeFront(saveAnswers);
}

std::optional<GridSplitFields> FakePlatform::askGridSplit(
    const std::string& sheetPath, const GridSplitFields& start,
    const std::function<GridSplitPreview(const GridSplitFields&)>& preview) {
    record("gridSplit " + sheetPath);
    std::optional<GridSplitFields> answer;
    if (!gridSplitAnswers.empty()) {
        answer = gridSplitAnswers.front()(start);
        gridSplitAnswers.pop_front();
    }
    GridSplitAsked asked{sheetPath, start, preview(answer ? *answer : start)};
    const bool usable = asked.preview.usable;
    gridSplits.push_back(std::move(asked));
    return usable ? answer : std::nullopt;
}

void FakePlatform::showPictures(const std::string& messageTitle, const std::string& messageText,
                                const std::vector<SheetPicture>& pictures) {
    record("pictures " + messageTitle);
    messages.push_back(
        {messageTitle, messageText, MessageButtons::Ok, MessageIcon::None, pictures});
}

bool FakePlatform::showMessage(const std::string& messageTitle, const std::string& messageText,
                               MessageButtons buttons, MessageIcon icon) {
    record("message " + messageTitle);
    messages.push_back({messageTitle, messageText, buttons, icon});
    if (buttons == MessageButtons::Ok) return true;
    return takeFront(yesNoAnswers);
}

SaveChoice FakePlatform::askToSaveChanges(const std::string& promptTitle,
                                          const std::string& promptText) {
    record("ask " + promptTitle);
    savePrompts.push_back({promptTitle, promptText, MessageButtons::YesNo, MessageIcon::Warning});
    if (saveChoices.empty()) return SaveChoice::Cancel;
    const SaveChoice choice = saveChoices.front();
    saveChoices.pop_front();
    return choice;
}

namespace {

// Requests the cancel once the work has made the scripted number of steps.
class ScriptedProgress final : public WorkProgress {
  public:
    explicit ScriptedProgress(std::optional<std::size_t> cancelAfter) : cancelAfter_(cancelAfter) {
        if (cancelAfter_ == 0u) requestCancel();
    }

  private:
    void stepped() override {
        if (cancelAfter_ && done() >= *cancelAfter_) requestCancel();
    }
    std::optional<std::size_t> cancelAfter_;
};

}  // namespace

void FakePlatform::runWithProgress(const std::string& label, const Work& work) {
    progressLabels.push_back(label);
    ScriptedProgress progress(cancelAfterSteps);
    // On a thread of its own, as the real toolkit runs it.
    std::thread worker([&] { work(progress); });
    worker.join();
    progressSteps.push_back(progress.done());
}

void FakePlatform::run(const EventHandler& onEvent, const DropHandler& onDrop) {
    while (!userActions.empty()) {
        UserAction action = std::move(userActions.front());
        userActions.pop_front();
        ++actionsDelivered;
        if (const Event* event = std::get_if<Event>(&action)) {
            if (!onEvent(*event)) break;
        } else {
            onDrop(std::get<Drop>(action));
        }
    }
    runReturned = true;
}

}  // namespace vorlim::testing
