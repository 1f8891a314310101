#include "app/qt/qt_platform.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QIcon>
#include <QLabel>
#include <QListWidget>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QResizeEvent>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabWidget>
#include <QToolButton>
#include <QWheelEvent>
#include <algorithm>

#include "app/qt/animation_preview.h"
#include "app/qt/canvas_widget.h"
#include "app/qt/main_window.h"
#include "app/qt/qt_text.h"
#include "app/qt/row_list.h"
#include "app/qt/sheet_tabs.h"
#include "app/qt/shortcut_filter.h"
#include "app/qt/splitter_handle.h"
#include "app/qt/text_field.h"

// The resources live in a static library; this keeps the linker from dropping them.
static void initVorlimResources() {
    Q_INIT_RESOURCE(vorlim);
}

namespace vorlim::qt {

namespace {

constexpr int kScrollStep = 16;
constexpr const char* kScrolledPage = "vorlimScrolledPage";
constexpr int kPageMargin = 5;

// A tab page's least height reaches past its visible controls, so its scroll area can show them.
void fitScrolledPage(QWidget* page) {
    if (!page || !page->property(kScrolledPage).toBool()) return;
    QRect reach;
    for (const QWidget* child : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->isHidden()) reach |= child->geometry();
    }
    page->setMinimumHeight(reach.isEmpty() ? 0 : reach.bottom() + 1 + kPageMargin);
}

QRect toQRect(const PixelRect& r) {
    return QRect(r.left, r.top, std::max(0, r.width), std::max(0, r.height));
}

QPixmap iconPixmap(const Image& icon, int side) {
    const QImage straight(icon.pixels.data(), icon.width, icon.height,
                          static_cast<qsizetype>(icon.rowBytes()), QImage::Format_RGBA8888);
    QImage image = straight.copy();
    if (image.width() != side || image.height() != side) {
        image = image.scaled(side, side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(image);
}

// A wheel turned over a choice it has not been given the focus scrolls the page under it: a
// pass of the wheel over a scrolled page must not change a setting on its way.
class ChoiceBox : public QComboBox {
  public:
    using QComboBox::QComboBox;

  protected:
    void wheelEvent(QWheelEvent* event) override {
        if (!hasFocus()) {
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }
};

// The scroll area of a tab page. The side panel may reach below the window's inner area (its
// place counts the menu bar); the view ends where the window does, so the page's last control
// can be scrolled into sight.
class PageScrollArea : public QScrollArea {
  public:
    PageScrollArea() {
        setFrameShape(QFrame::NoFrame);
        setWidgetResizable(true);
        verticalScrollBar()->setSingleStep(kScrollStep);
        // The page is as wide as the panel (widening the panel widens it); its bar takes a few
        // pixels of the right margin.
        setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    }

  protected:
    void resizeEvent(QResizeEvent* event) override {
        QScrollArea::resizeEvent(event);
        // Changing the view inside the resize upsets Qt's repaint bookkeeping: after it.
        QMetaObject::invokeMethod(
            this, [this] { endViewAtTheWindow(); }, Qt::QueuedConnection);
    }

  private:
    void endViewAtTheWindow() {
        const auto* window = qobject_cast<const QMainWindow*>(this->window());
        const QWidget* inner = window ? window->centralWidget() : nullptr;
        if (!inner || !inner->isAncestorOf(this)) return;
        const int visibleBottom = inner->height();
        const int bottom = mapTo(inner, QPoint(0, height())).y();
        setViewportMargins(0, 0, 0, std::max(0, bottom - visibleBottom));
    }
};

}  // namespace

class QtPlatform::ProgramChange {
  public:
    explicit ProgramChange(QtPlatform& platform) : platform_(platform) {
        ++platform_.programChangeDepth_;
    }
    ~ProgramChange() { --platform_.programChangeDepth_; }
    ProgramChange(const ProgramChange&) = delete;
    ProgramChange& operator=(const ProgramChange&) = delete;

  private:
    QtPlatform& platform_;
};

QtPlatform::QtPlatform(const QString& settingsFile) : settingsFile_(settingsFile) {
    initVorlimResources();
}

Settings& QtPlatform::settings() {
    if (!settings_) settings_ = std::make_unique<QtSettings>(settingsFile_);
    return *settings_;
}

QtPlatform::~QtPlatform() {
    // Widgets die with the window; nothing may report into a half-destroyed platform.
    ended_ = true;
    if (shortcuts_) qApp->removeEventFilter(shortcuts_);
    window_.reset();
}

bool QtPlatform::openMainWindow(int innerWidth, int innerHeight, const std::string& title) {
    if (window_ || !qApp) return false;
    window_ = std::make_unique<MainWindow>(
        [this](const Event& event) { raise(event); },
        [this](const std::vector<std::string>& paths) {
            queue({.event = {}, .droppedPaths = paths, .isDrop = true});
        });
    const QIcon icon(QStringLiteral(":/vorlim/vorlim-icon.png"));
    QApplication::setWindowIcon(icon);
    window_->setWindowIcon(icon);
    window_->setWindowTitle(toQString(title));
    auto* central = new QWidget(window_.get());
    window_->setCentralWidget(central);
    makeStatusBar();
    window_->resize(innerWidth, innerHeight);

    shortcuts_ = new ShortcutFilter(window_.get(), [this](int command) {
        Event event;
        event.kind = EventKind::Menu;
        event.source = command;
        raise(event);
    });
    qApp->installEventFilter(shortcuts_);

    window_->show();
    if (const QScreen* screen = window_->screen()) {
        const QRect available = screen->geometry();
        const QRect frame = window_->frameGeometry();
        const int left = std::max(0, (available.width() - frame.width()) / 2);
        const int top = std::max(0, (available.height() - frame.height()) / 2);
        window_->move(available.left() + left, available.top() + top);
    }
    return true;
}

WindowSize QtPlatform::windowSize() const {
    if (!window_) return {};
    // The menu bar sits inside QMainWindow, so its height counts the menu bar.
    return {window_->width(), window_->height() - statusBarHeight()};
}

void QtPlatform::setMenuBar(const std::vector<MenuSpec>& menus) {
    if (!window_) return;
    ProgramChange change(*this);
    auto* bar = new QMenuBar(window_.get());
    for (const MenuSpec& menuSpec : menus) {
        QMenu* menu = bar->addMenu(toQString(menuSpec.title));
        for (const MenuItemSpec& item : menuSpec.items) {
            if (item.command == 0) {
                menu->addSeparator();
                continue;
            }
            const int command = item.command;
            if (item.submenu) {
                QMenu* sub = menu->addMenu(toQString(item.text));
                submenus_[command] = sub;
                actions_[command] = sub->menuAction();
                continue;
            }
            // QMenu shows the text after "\t" as the item's shortcut text.
            QAction* action = menu->addAction(toQString(item.text));
            if (item.checked) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            QObject::connect(action, &QAction::triggered, action, [this, action, command] {
                // The program owns the check marks: undo Qt's own toggle.
                if (action->isCheckable()) {
                    const QSignalBlocker blocker(action);
                    action->setChecked(!action->isChecked());
                }
                Event event;
                event.kind = EventKind::Menu;
                event.source = command;
                raise(event);
            });
            actions_[command] = action;
        }
    }
    window_->setMenuBar(bar);
}

void QtPlatform::setSubmenu(int command, const std::vector<MenuItemSpec>& items) {
    QMenu* menu = submenu(command);
    if (!menu) return;
    ProgramChange change(*this);
    for (QAction* old : menu->actions()) actions_.erase(old->data().toInt());
    menu->clear();
    for (const MenuItemSpec& item : items) {
        QAction* action = menu->addAction(toQString(item.text));
        const int itemCommand = item.command;
        action->setData(itemCommand);
        QObject::connect(action, &QAction::triggered, action, [this, itemCommand] {
            Event event;
            event.kind = EventKind::Menu;
            event.source = itemCommand;
            raise(event);
        });
        actions_[itemCommand] = action;
    }
}

QMenu* QtPlatform::submenu(int command) const {
    const auto it = submenus_.find(command);
    return it == submenus_.end() ? nullptr : it->second;
}

void QtPlatform::setMenuChecked(int command, bool checked) {
    QAction* action = menuAction(command);
    if (!action) return;
    ProgramChange change(*this);
    const QSignalBlocker blocker(action);
    action->setCheckable(true);
    action->setChecked(checked);
}

void QtPlatform::setMenuEnabled(int command, bool enabled) {
    if (QAction* action = menuAction(command)) action->setEnabled(enabled);
}

void QtPlatform::addShortcut(const std::string& keys, int command) {
    if (shortcuts_) {
        shortcuts_->add(QKeySequence::fromString(toQString(keys), QKeySequence::PortableText),
                        command);
    }
}

QWidget* QtPlatform::containerFor(int parent) const {
    if (parent == kNoControl) return window_ ? window_->centralWidget() : nullptr;
    const Control* control = find(parent);
    if (!control) return nullptr;
    switch (control->kind) {
        case ControlKind::TabControl:
            return static_cast<QTabWidget*>(control->widget)->widget(0);
        case ControlKind::ScrollArea:
            return static_cast<QScrollArea*>(control->widget)->widget();
        default:
            return control->widget;
    }
}

QWidget* QtPlatform::makeWidget(const ControlSpec& controlSpec, QWidget* container) {
    const int id = controlSpec.id;
    const QString text = toQString(controlSpec.text);
    switch (controlSpec.kind) {
        case ControlKind::TabControl: {
            auto* tabs = new QTabWidget(container);
            tabs->addTab(new QWidget, QString());
            return tabs;
        }
        case ControlKind::PushButton: {
            auto* button = new QPushButton(text, container);
            QObject::connect(button, &QPushButton::clicked, button,
                             [this, id] { raiseControl(id, ControlEventType::Click); });
            return button;
        }
        case ControlKind::RowList: {
            auto* list = new RowList(container);
            list->setIconSize(QSize(smallIconSize(), smallIconSize()));
            list->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            keepHighlightWhenInactive(*list);
            QObject::connect(list, &QListWidget::itemSelectionChanged, list,
                             [this, id] { raiseControl(id, ControlEventType::SelectionChanged); });
            return list;
        }
        case ControlKind::TextField: {
            auto* field = new TextField(controlSpec.digitsOnly, container);
            field->setText(text);
            QObject::connect(field, &QLineEdit::textEdited, field,
                             [this, id] { raiseControl(id, ControlEventType::Changed); });
            field->setFocusLostCallback(
                [this, id] { raiseControl(id, ControlEventType::LostFocus); });
            field->setEscapeCallback([this, id] { raiseControl(id, ControlEventType::Escape); });
            QObject::connect(field, &QLineEdit::returnPressed, field,
                             [this, id] { raiseControl(id, ControlEventType::Enter); });
            return field;
        }
        case ControlKind::Label: {
            auto* label = new QLabel(text, container);
            label->setTextFormat(Qt::PlainText);
            label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            return label;
        }
        case ControlKind::FramedContainer: {
            auto* frame = new QFrame(container);
            frame->setFrameStyle(QFrame::Panel | QFrame::Raised);
            return frame;
        }
        case ControlKind::CheckBox: {
            auto* box = new QCheckBox(text, container);
            QObject::connect(box, &QCheckBox::clicked, box,
                             [this, id] { raiseControl(id, ControlEventType::Click); });
            return box;
        }
        case ControlKind::ScrollArea: {
            auto* area = new QScrollArea(container);
            area->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
            area->setWidgetResizable(false);
            area->setWidget(new QWidget);
            area->horizontalScrollBar()->setSingleStep(kScrollStep);
            area->verticalScrollBar()->setSingleStep(kScrollStep);
            return area;
        }
        case ControlKind::Splitter:
            return new SplitterHandle(
                [this, id](ControlEventType type, int x) {
                    Event event;
                    event.kind = EventKind::Control;
                    event.source = id;
                    event.type = type;
                    event.x = x;
                    raise(event);
                },
                container);
        case ControlKind::TabPage: {
            const Control* tabControl = find(controlSpec.parent);
            auto* tabs = tabControl ? qobject_cast<QTabWidget*>(tabControl->widget) : nullptr;
            if (!tabs) return nullptr;
            // The page keeps its controls' places; the scroll area around it shows its bars only
            // when the tab is smaller than what the page holds.
            auto* scroll = new PageScrollArea;
            auto* page = new QWidget;
            page->setProperty(kScrolledPage, true);
            scroll->setWidget(page);
            tabs->addTab(scroll, text);
            return page;
        }
        case ControlKind::ChoiceBox: {
            auto* box = new ChoiceBox(container);
            box->setFocusPolicy(Qt::StrongFocus);
            box->addItems(text.split('\n'));
            QObject::connect(box, &QComboBox::activated, box,
                             [this, id] { raiseControl(id, ControlEventType::SelectionChanged); });
            return box;
        }
        case ControlKind::AnimationPreview:
            return new AnimationPreview(container);
        case ControlKind::Section: {
            auto* heading = new QToolButton(container);
            heading->setText(text);
            heading->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
            heading->setAutoRaise(true);
            heading->setCheckable(true);
            heading->setArrowType(Qt::DownArrow);
            QObject::connect(heading, &QToolButton::toggled, heading, [heading](bool folded) {
                heading->setArrowType(folded ? Qt::RightArrow : Qt::DownArrow);
            });
            QObject::connect(heading, &QToolButton::clicked, heading,
                             [this, id] { raiseControl(id, ControlEventType::Click); });
            return heading;
        }
        case ControlKind::SheetView:
            return new SheetTabs(
                [this, id](int sprite) {
                    Event event;
                    event.kind = EventKind::Control;
                    event.source = id;
                    event.type = ControlEventType::SelectionChanged;
                    event.x = sprite;
                    raise(event);
                },
                container);
        case ControlKind::Canvas:
            return new CanvasWidget(
                [this, id](Event event) {
                    event.kind = EventKind::Control;
                    event.source = id;
                    raise(event);
                },
                container);
    }
    return nullptr;
}

void QtPlatform::createControl(const ControlSpec& controlSpec) {
    QWidget* container = containerFor(controlSpec.parent);
    if (!container || (controlSpec.id != kNoControl && controls_.count(controlSpec.id))) return;
    ProgramChange change(*this);
    QWidget* widget = makeWidget(controlSpec, container);
    if (!widget) return;
    // A tab page is placed and shown by its tab control.
    if (controlSpec.kind != ControlKind::TabPage) {
        widget->setGeometry(toQRect(controlSpec.geometry));
        widget->show();
        fitScrolledPage(container);
    }
    if (controlSpec.id != kNoControl) controls_[controlSpec.id] = {controlSpec.kind, widget};
}

void QtPlatform::setGeometry(int id, const PixelRect& geometry) {
    if (const Control* control = find(id)) {
        ProgramChange change(*this);
        control->widget->setGeometry(toQRect(geometry));
        fitScrolledPage(control->widget->parentWidget());
    }
}

void QtPlatform::setEnabled(int id, bool enabled) {
    if (const Control* control = find(id)) {
        ProgramChange change(*this);
        control->widget->setEnabled(enabled);
    }
}

void QtPlatform::setVisible(int id, bool visible) {
    if (const Control* control = find(id)) {
        ProgramChange change(*this);
        control->widget->setVisible(visible);
        fitScrolledPage(control->widget->parentWidget());
    }
}

void QtPlatform::setText(int id, const std::string& text) {
    const Control* control = find(id);
    if (!control) return;
    ProgramChange change(*this);
    const QString qtext = toQString(text);
    if (auto* field = qobject_cast<QLineEdit*>(control->widget)) {
        field->setText(qtext);
    } else if (auto* button = qobject_cast<QAbstractButton*>(control->widget)) {
        button->setText(qtext);
    } else if (auto* label = qobject_cast<QLabel*>(control->widget)) {
        label->setText(qtext);
    } else if (auto* choice = qobject_cast<QComboBox*>(control->widget)) {
        choice->setCurrentText(qtext);
    } else if (auto* tabs = qobject_cast<QTabWidget*>(control->widget)) {
        tabs->setTabText(0, qtext);
    }
}

std::string QtPlatform::text(int id) const {
    const Control* control = find(id);
    if (!control) return {};
    if (auto* field = qobject_cast<QLineEdit*>(control->widget)) return toUtf8(field->text());
    if (auto* button = qobject_cast<QAbstractButton*>(control->widget)) {
        return toUtf8(button->text());
    }
    if (auto* label = qobject_cast<QLabel*>(control->widget)) return toUtf8(label->text());
    if (auto* choice = qobject_cast<QComboBox*>(control->widget)) {
        return toUtf8(choice->currentText());
    }
    return {};
}

void QtPlatform::setChecked(int id, bool checked) {
    const Control* control = find(id);
    auto* box = control ? qobject_cast<QAbstractButton*>(control->widget) : nullptr;
    if (!box) return;
    ProgramChange change(*this);
    box->setChecked(checked);
}

bool QtPlatform::isChecked(int id) const {
    const Control* control = find(id);
    auto* box = control ? qobject_cast<QAbstractButton*>(control->widget) : nullptr;
    return box && box->isChecked();
}

void QtPlatform::setFocus(int id) {
    if (const Control* control = find(id)) {
        ProgramChange change(*this);
        control->widget->setFocus(Qt::OtherFocusReason);
    }
}

namespace {

QListWidget* listOf(QWidget* widget) {
    return qobject_cast<QListWidget*>(widget);
}

}  // namespace

void QtPlatform::clearRows(int id) {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    if (!list) return;
    ProgramChange change(*this);
    list->clear();
}

void QtPlatform::appendRow(int id, const std::string& text, const Image* icon, int itemData) {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    if (!list) return;
    ProgramChange change(*this);
    auto* item = new QListWidgetItem(toQString(text));
    if (icon && icon->width > 0 && icon->height > 0) {
        item->setIcon(QIcon(iconPixmap(*icon, smallIconSize())));
    }
    item->setData(Qt::UserRole, itemData);
    list->addItem(item);
}

int QtPlatform::rowCount(int id) const {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    return list ? list->count() : 0;
}

int QtPlatform::highlightedRow(int id) const {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    if (!list) return -1;
    const QList<QListWidgetItem*> selected = list->selectedItems();
    return selected.isEmpty() ? -1 : list->row(selected.front());
}

void QtPlatform::setHighlightedRow(int id, int row) {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    if (!list) return;
    ProgramChange change(*this);
    if (row >= 0 && row < list->count()) {
        list->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
        list->scrollToItem(list->item(row));
    } else {
        list->clearSelection();
        list->setCurrentRow(-1);
    }
}

int QtPlatform::rowItemData(int id, int row) const {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    if (!list || row < 0 || row >= list->count()) return -1;
    return list->item(row)->data(Qt::UserRole).toInt();
}

std::vector<int> QtPlatform::selectedRows(int id) const {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    std::vector<int> rows;
    if (!list) return rows;
    for (const QListWidgetItem* item : list->selectedItems()) rows.push_back(list->row(item));
    std::sort(rows.begin(), rows.end());
    return rows;
}

void QtPlatform::setSelectedRows(int id, const std::vector<int>& rows) {
    const Control* control = find(id);
    QListWidget* list = control ? listOf(control->widget) : nullptr;
    if (!list) return;
    ProgramChange change(*this);
    list->clearSelection();
    bool first = true;
    for (const int row : rows) {
        if (row < 0 || row >= list->count()) continue;
        if (first) {
            list->setCurrentRow(row, QItemSelectionModel::Select);
            list->scrollToItem(list->item(row));
            first = false;
        }
        list->item(row)->setSelected(true);
    }
}

void QtPlatform::playAnimation(int id, const std::vector<std::shared_ptr<const Image>>& frames,
                               double framesPerSecond, bool loops) {
    const Control* control = find(id);
    auto* preview = control ? dynamic_cast<AnimationPreview*>(control->widget) : nullptr;
    if (!preview) return;
    std::vector<QImage> pictures;
    for (const std::shared_ptr<const Image>& frame : frames) {
        // Copied, as the preview outlives the document's thumbnails.
        pictures.push_back(frame ? QImage(frame->pixels.data(), frame->width, frame->height,
                                          frame->width * 4, QImage::Format_RGBA8888)
                                       .copy()
                                 : QImage());
    }
    preview->play(std::move(pictures), framesPerSecond, loops);
}

void QtPlatform::setAnimationPaused(int id, bool paused) {
    const Control* control = find(id);
    if (auto* preview = control ? dynamic_cast<AnimationPreview*>(control->widget) : nullptr) {
        preview->setPaused(paused);
    }
}

void QtPlatform::stepAnimation(int id, int frames) {
    const Control* control = find(id);
    if (auto* preview = control ? dynamic_cast<AnimationPreview*>(control->widget) : nullptr) {
        preview->stepBy(frames);
    }
}

void QtPlatform::setCanvasBand(int id, const PixelRect& band) {
    const Control* control = find(id);
    auto* canvas = control ? qobject_cast<CanvasWidget*>(control->widget) : nullptr;
    if (canvas) canvas->setBand(band);
}

int QtPlatform::smallIconSize() const {
    return QApplication::style()->pixelMetric(QStyle::PM_SmallIconSize);
}

void QtPlatform::setScrollInnerSize(int id, int innerWidth, int innerHeight) {
    const Control* control = find(id);
    auto* area = control ? qobject_cast<QScrollArea*>(control->widget) : nullptr;
    if (!area) return;
    ProgramChange change(*this);
    area->widget()->resize(std::max(0, innerWidth), std::max(0, innerHeight));
}

void QtPlatform::resizeCanvas(int id, int width, int height) {
    if (const Control* control = find(id)) {
        ProgramChange change(*this);
        control->widget->resize(std::max(0, width), std::max(0, height));
    }
}

void QtPlatform::presentCanvas(int id, const Image& picture, const PixelRect& changed) {
    const Control* control = find(id);
    auto* canvas = control ? qobject_cast<CanvasWidget*>(control->widget) : nullptr;
    if (canvas) canvas->present(picture, changed);
}

void QtPlatform::postBackgroundEvent() {
    // Queued to the window's thread; dropped if the window is gone by then.
    QMetaObject::invokeMethod(
        window_.get(),
        [this] {
            Event event;
            event.kind = EventKind::Background;
            raise(event);
        },
        Qt::QueuedConnection);
}

void QtPlatform::attach(const EventHandler& onEvent, const DropHandler& onDrop) {
    onEvent_ = onEvent;
    onDrop_ = onDrop;
    deliverPending();
}

void QtPlatform::run(const EventHandler& onEvent, const DropHandler& onDrop) {
    attach(onEvent, onDrop);
    if (!window_ || ended_) return;
    loop_.exec();
}

void QtPlatform::raise(const Event& event) {
    queue({.event = event, .droppedPaths = {}});
}

void QtPlatform::raiseControl(int id, ControlEventType type) {
    Event event;
    event.kind = EventKind::Control;
    event.source = id;
    event.type = type;
    raise(event);
}

void QtPlatform::queue(Pending pending) {
    if (ended_ || programChangeDepth_ > 0) return;
    pending_.push_back(std::move(pending));
    deliverPending();
}

void QtPlatform::deliverPending() {
    // A handler that opens a modal dialog runs a nested Qt loop; what arrives meanwhile waits
    // here until the handler has returned.
    if (delivering_ || !onEvent_) return;
    delivering_ = true;
    while (!pending_.empty() && !ended_) {
        Pending next = std::move(pending_.front());
        pending_.pop_front();
        if (next.isDrop) {
            if (onDrop_) onDrop_(next.droppedPaths);
        } else if (!onEvent_(next.event)) {
            end();
        }
    }
    delivering_ = false;
}

void QtPlatform::end() {
    ended_ = true;
    pending_.clear();
    loop_.exit(0);
}

const QtPlatform::Control* QtPlatform::find(int id) const {
    const auto it = controls_.find(id);
    return it == controls_.end() ? nullptr : &it->second;
}

QWidget* QtPlatform::widgetFor(int id) const {
    const Control* control = find(id);
    return control ? control->widget : nullptr;
}

QMainWindow* QtPlatform::mainWindow() const {
    return window_.get();
}

QAction* QtPlatform::menuAction(int command) const {
    const auto it = actions_.find(command);
    return it == actions_.end() ? nullptr : it->second;
}

}  // namespace vorlim::qt
