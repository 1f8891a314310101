#include "app/qt/grid_split_dialog.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include "app/qt/qt_pixmap.h"
#include "app/qt/qt_text.h"

namespace vorlim::qt {

namespace {

QLineEdit* numberField(const char* name, const std::string& text) {
    auto* field = new QLineEdit(toQString(text));
    field->setObjectName(QString::fromLatin1(name));
    field->setMaximumWidth(70);
    return field;
}

QCheckBox* checkBox(const char* name, const char* text, bool checked) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QString::fromLatin1(name));
    box->setChecked(checked);
    return box;
}

}  // namespace

GridSplitDialog::GridSplitDialog(QWidget* parent, const QString& sheetPath,
                                 const GridSplitFields& start, Preview preview)
    : QDialog(parent), preview_(std::move(preview)) {
    setWindowTitle(QStringLiteral("Split Grid Sheet"));
    byCell_ = new QRadioButton(QStringLiteral("Cell size"));
    byCell_->setObjectName(QStringLiteral("byCell"));
    byGrid_ = new QRadioButton(QStringLiteral("Columns and rows"));
    byGrid_->setObjectName(QStringLiteral("byGrid"));
    auto* by = new QButtonGroup(this);
    by->addButton(byCell_);
    by->addButton(byGrid_);
    (start.by == GridSplitBy::CellSize ? byCell_ : byGrid_)->setChecked(true);
    acrossLabel_ = new QLabel;
    downLabel_ = new QLabel;
    across_ = numberField("across", start.across);
    down_ = numberField("down", start.down);
    margin_ = numberField("margin", start.margin);
    spacing_ = numberField("spacing", start.spacing);
    skipEmpty_ = checkBox("skipEmpty", "Skip empty cells", start.skipEmpty);
    rowAnimations_ = checkBox("rowAnimations", "An animation of each row", start.rowAnimations);
    folder_ = new QLineEdit(pathToQString(start.folder));
    folder_->setObjectName(QStringLiteral("folder"));
    folder_->setMinimumWidth(260);
    addToDocument_ =
        checkBox("addToDocument", "Add the cells to the document", start.addToDocument);

    auto* sheet = new QLabel(sheetPath);
    sheet->setObjectName(QStringLiteral("sheet"));
    sheet->setWordWrap(true);
    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Sheet:"), sheet);
    auto* byRow = new QHBoxLayout;
    byRow->addWidget(byCell_);
    byRow->addWidget(byGrid_);
    form->addRow(QStringLiteral("Split by:"), byRow);
    form->addRow(acrossLabel_, across_);
    form->addRow(downLabel_, down_);
    form->addRow(QStringLiteral("Margin:"), margin_);
    form->addRow(QStringLiteral("Spacing:"), spacing_);
    form->addRow(skipEmpty_);
    form->addRow(rowAnimations_);
    form->addRow(QStringLiteral("Folder:"), folder_);
    form->addRow(addToDocument_);

    picture_ = new QLabel;
    picture_->setObjectName(QStringLiteral("preview"));
    picture_->setFixedSize(kGridPreviewWidth, kGridPreviewHeight);
    picture_->setAlignment(Qt::AlignCenter);
    picture_->setFrameShape(QFrame::StyledPanel);
    summary_ = new QLabel;
    summary_->setObjectName(QStringLiteral("summary"));
    summary_->setWordWrap(true);
    summary_->setMaximumWidth(kGridPreviewWidth);
    auto* shown = new QVBoxLayout;
    shown->addWidget(picture_);
    shown->addWidget(summary_);
    shown->addStretch();

    buttons_ = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons_, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons_, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* grid = new QGridLayout(this);
    grid->addLayout(form, 0, 0);
    grid->addLayout(shown, 0, 1);
    grid->addWidget(buttons_, 1, 0, 1, 2);

    for (QLineEdit* field : {across_, down_, margin_, spacing_}) {
        connect(field, &QLineEdit::textChanged, this, &GridSplitDialog::refresh);
    }
    for (QAbstractButton* button :
         std::initializer_list<QAbstractButton*>{byCell_, byGrid_, skipEmpty_, rowAnimations_}) {
        connect(button, &QAbstractButton::toggled, this, &GridSplitDialog::refresh);
    }
    refresh();
}

GridSplitFields GridSplitDialog::fields() const {
    GridSplitFields fields;
    fields.by = byGrid_->isChecked() ? GridSplitBy::ColumnsAndRows : GridSplitBy::CellSize;
    fields.across = toUtf8(across_->text());
    fields.down = toUtf8(down_->text());
    fields.margin = toUtf8(margin_->text());
    fields.spacing = toUtf8(spacing_->text());
    fields.skipEmpty = skipEmpty_->isChecked();
    fields.rowAnimations = rowAnimations_->isChecked();
    fields.folder = pathFromQString(folder_->text());
    fields.addToDocument = addToDocument_->isChecked();
    return fields;
}

void GridSplitDialog::refresh() {
    const bool byGrid = byGrid_->isChecked();
    acrossLabel_->setText(byGrid ? QStringLiteral("Columns:") : QStringLiteral("Cell width:"));
    downLabel_->setText(byGrid ? QStringLiteral("Rows:") : QStringLiteral("Cell height:"));
    const GridSplitPreview shown = preview_(fields());
    if (shown.picture.width > 0) {
        picture_->setPixmap(pixmapOf(shown.picture));
    } else {
        picture_->clear();
    }
    summary_->setText(toQString(shown.summary));
    buttons_->button(QDialogButtonBox::Ok)->setEnabled(shown.usable);
}

}  // namespace vorlim::qt
