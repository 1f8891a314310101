#pragma once

#include <QLineEdit>
#include <functional>

namespace vorlim::qt {

// A one-line field. In digits-only mode a typed character other than 0-9 is refused, while
// text the program wrote ("-3", "NaN") stays editable: only typed input is filtered, never
// the whole text. Keeps its selection visible when the focus moves elsewhere.
class TextField : public QLineEdit {
    Q_OBJECT
  public:
    TextField(bool digitsOnly, QWidget* parent);

    // Called when the field loses the keyboard focus (not for a context menu popping up).
    void setFocusLostCallback(std::function<void()> callback) {
        onFocusLost_ = std::move(callback);
    }

    // Called for Escape pressed in the field.
    void setEscapeCallback(std::function<void()> callback) { onEscape_ = std::move(callback); }

  protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

  private:
    bool digitsOnly_;
    std::function<void()> onFocusLost_;
    std::function<void()> onEscape_;
};

// The inactive colour group takes the active highlight, so a selection stays as visible when
// its widget (or the window) is not focused.
void keepHighlightWhenInactive(QWidget& widget);

}  // namespace vorlim::qt
