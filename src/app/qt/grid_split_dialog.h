#pragma once

#include <QDialog>
#include <functional>

#include "app/grid_split_fields.h"

class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QRadioButton;

namespace vorlim::qt {

// File > Split Grid Sheet...'s dialog: the grid's fields beside a preview of the cells on the
// sheet, redrawn on every change of a field. OK is enabled only while the fields make a grid.
// Its widgets are named for the fields they hold ("across", "skipEmpty", "preview", ...).
class GridSplitDialog : public QDialog {
  public:
    using Preview = std::function<GridSplitPreview(const GridSplitFields&)>;
    GridSplitDialog(QWidget* parent, const QString& sheetPath, const GridSplitFields& start,
                    Preview preview);

    GridSplitFields fields() const;

  private:
    void refresh();

    Preview preview_;
    QRadioButton* byCell_;
    QRadioButton* byGrid_;
    QLabel* acrossLabel_;
    QLabel* downLabel_;
    QLineEdit* across_;
    QLineEdit* down_;
    QLineEdit* margin_;
    QLineEdit* spacing_;
    QCheckBox* skipEmpty_;
    QCheckBox* rowAnimations_;
    QLineEdit* folder_;
    QCheckBox* addToDocument_;
    QLabel* picture_;
    QLabel* summary_;
    QDialogButtonBox* buttons_;
};

}  // namespace vorlim::qt
