#pragma once

#include <QListWidget>

namespace vorlim::qt {

// The sprite list: one highlighted row at most, changed only when the user moves the highlight
// to another row. QListWidget clears it on a click into the empty area below the rows.
class RowList : public QListWidget {
  public:
    explicit RowList(QWidget* parent);

  protected:
    // A double click's second press comes here too.
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace vorlim::qt
