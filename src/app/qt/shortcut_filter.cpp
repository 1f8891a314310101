#include "app/qt/shortcut_filter.h"

#include <QKeyEvent>
#include <QWidget>

namespace vorlim::qt {

ShortcutFilter::ShortcutFilter(QWidget* window, std::function<void(int)> onCommand)
    : QObject(window), window_(window), onCommand_(std::move(onCommand)) {}

void ShortcutFilter::add(const QKeySequence& keys, int command) {
    if (!keys.isEmpty()) bindings_.push_back({keys, command});
}

int ShortcutFilter::commandFor(const QKeyEvent& event) const {
    const Qt::KeyboardModifiers modifiers = event.modifiers() & ~Qt::KeypadModifier;
    const auto key = Qt::Key(event.key());
    auto find = [&](Qt::KeyboardModifiers held) {
        const QKeySequence pressed(QKeyCombination(held, key));
        for (const Binding& binding : bindings_) {
            if (binding.keys == pressed) return binding.command;
        }
        return 0;
    };
    int command = find(modifiers);
    // "+" is Shift+= on many layouts, so Ctrl++ arrives with Shift held. A letter's Shift
    // makes another shortcut (Ctrl+Shift+Z is not Ctrl+Z).
    const bool letter = key >= Qt::Key_A && key <= Qt::Key_Z;
    if (command == 0 && !letter && (modifiers & Qt::ShiftModifier)) {
        command = find(modifiers & ~Qt::ShiftModifier);
    }
    return command;
}

bool ShortcutFilter::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::ShortcutOverride && type != QEvent::KeyPress) return false;
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || widget->window() != window_) return false;
    const int command = commandFor(*static_cast<QKeyEvent*>(event));
    if (command == 0) return false;
    if (type == QEvent::ShortcutOverride) {
        // Claimed as a plain key press, which this filter then takes below.
        event->accept();
        return true;
    }
    onCommand_(command);
    return true;
}

}  // namespace vorlim::qt
