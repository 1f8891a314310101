#pragma once

#include <QListWidget>

namespace vorlim::qt {

// The sprite list: a click highlights one row, Ctrl+click and Shift+click select several. The
// selection changes only when the user moves it to other rows; QListWidget would clear it on a
// click into the empty area below the rows.
class RowList : public QListWidget {
  public:
    explicit RowList(QWidget* parent);

  protected:
    // A double click's second press comes here too.
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace vorlim::qt
