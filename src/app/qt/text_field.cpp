#include "app/qt/text_field.h"

#include <QFocusEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>

namespace vorlim::qt {
namespace {

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Characters a key press would insert: printable ones only (Backspace, Ctrl+A, ... carry
// control characters and are editing commands, not text).
bool insertsNonDigit(const QString& text) {
    for (QChar c : text) {
        if (c.isPrint() && !isDigit(c)) return true;
    }
    return false;
}

QString digitsOf(const QString& text) {
    QString digits;
    for (QChar c : text) {
        if (isDigit(c)) digits.append(c);
    }
    return digits;
}

}  // namespace

TextField::TextField(bool digitsOnly, QWidget* parent)
    : QLineEdit(parent), digitsOnly_(digitsOnly) {
    // A file dropped on the window is meant for the window, not pasted as text into a field.
    setAcceptDrops(false);
    keepHighlightWhenInactive(*this);
}

void TextField::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Escape && onEscape_) {
        event->accept();
        onEscape_();
        return;
    }
    const bool command = event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier);
    if (digitsOnly_ && !command && insertsNonDigit(event->text())) {
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TextField::inputMethodEvent(QInputMethodEvent* event) {
    if (!digitsOnly_ || !insertsNonDigit(event->commitString())) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    QInputMethodEvent filtered(event->preeditString(), event->attributes());
    filtered.setCommitString(digitsOf(event->commitString()), event->replacementStart(),
                             event->replacementLength());
    QLineEdit::inputMethodEvent(&filtered);
}

void TextField::focusOutEvent(QFocusEvent* event) {
    // QLineEdit drops the selection when the focus moves to another control; keep it shown.
    const int start = selectionStart();
    const int length = static_cast<int>(selectedText().size());
    const bool cursorAtStart = hasSelectedText() && cursorPosition() == start;
    QLineEdit::focusOutEvent(event);
    if (start >= 0 && length > 0 && !hasSelectedText()) {
        if (cursorAtStart) {
            setSelection(start + length, -length);
        } else {
            setSelection(start, length);
        }
    }
    if (event->reason() != Qt::PopupFocusReason && onFocusLost_) onFocusLost_();
}

void keepHighlightWhenInactive(QWidget& widget) {
    QPalette palette = widget.palette();
    for (QPalette::ColorRole role : {QPalette::Highlight, QPalette::HighlightedText}) {
        palette.setColor(QPalette::Inactive, role, palette.color(QPalette::Active, role));
    }
    widget.setPalette(palette);
}

}  // namespace vorlim::qt
