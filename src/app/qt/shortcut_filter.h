#pragma once

#include <QKeyEvent>
#include <QKeySequence>
#include <QObject>
#include <functional>
#include <vector>

namespace vorlim::qt {

// Takes the program's shortcut keys before the focused control sees them, so a line edit with
// the focus runs the program's Undo rather than its own text undo. Installed on the
// application; acts only on keys meant for widgets of `window`.
class ShortcutFilter : public QObject {
    Q_OBJECT
  public:
    ShortcutFilter(QWidget* window, std::function<void(int command)> onCommand);

    void add(const QKeySequence& keys, int command);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int commandFor(const QKeyEvent& event) const;

    struct Binding {
        QKeySequence keys;
        int command;
    };
    QWidget* window_;
    std::function<void(int)> onCommand_;
    std::vector<Binding> bindings_;
};

}  // namespace vorlim::qt
