#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <vector>

#include "app/gui_platform.h"

class QCheckBox;
class QLabel;
class QScrollArea;
class QTabWidget;

namespace vorlim::qt {

// One sheet at its zoom, inside a scroll area: Ctrl+wheel zooms about the pointer through the
// canvas's steps, the middle button or a left drag pans, and a left click on a frame reports
// its sprite. The frames are outlined faintly, and not at all where one would be too small on
// screen to show anything but its outline, so that a sheet of many frames still shows its art.
class SheetPage : public QWidget {
    Q_OBJECT
  public:
    SheetPage(std::function<void(int sprite)> onFrame, QWidget* parent);

    void setSheet(const SheetPicture& sheet);
    void setOutlined(bool outlined);
    // The frames of these sprites are outlined boldly, whatever their size.
    void setSelection(const std::vector<int>& sprites);
    // The largest step, at most 100 %, that shows the whole sheet in `view`.
    void fitInto(QSize view);
    int zoomStep() const { return zoomStep_; }
    const QImage& picture() const { return picture_; }
    const std::vector<PixelRect>& frames() const { return frames_; }
    // The frame's centre on screen, for tests; an empty point past the last frame.
    QPoint frameCentre(int frame) const;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

  private:
    void setZoomStep(int step, QPointF anchor);
    // The sheet at its zoom, and at least the view, so that the view's empty part zooms and
    // pans too.
    void fitSize();
    QRectF onScreen(const PixelRect& rect) const;
    QScrollArea* scrollArea() const;

    std::function<void(int)> onFrame_;
    QImage picture_;
    std::vector<PixelRect> frames_;
    std::vector<int> sprites_;
    std::vector<int> selection_;  // sorted
    int zoomStep_;
    bool outlined_ = true;
    bool fitted_ = false;
    Qt::MouseButton pressed_ = Qt::NoButton;
    QPointF pressedAt_;
    QPointF last_;
    bool panning_ = false;
    int wheelZoom_ = 0;
};

// Sheets in tabs, the shown tab's figure under them and a note above, with a box that turns
// the frame outlines off. The sheet view in place of the canvas and the build's result show
// their sheets in it.
class SheetTabs : public QWidget {
    Q_OBJECT
  public:
    SheetTabs(std::function<void(int sprite)> onFrame, QWidget* parent);

    // A page keeps its zoom and scroll when the sheet in it is replaced.
    void showSheets(const std::vector<SheetPicture>& sheets, const QString& note);
    void setSelection(const std::vector<int>& sprites);

    QTabWidget* tabs() const { return tabs_; }
    QLabel* note() const { return note_; }
    QLabel* figure() const { return figure_; }
    QCheckBox* outlinesBox() const { return outlines_; }
    SheetPage* page(int tab) const;

  private:
    void showFigure();

    std::function<void(int)> onFrame_;
    QLabel* note_;
    QCheckBox* outlines_;
    QTabWidget* tabs_;
    QLabel* figure_;
    std::vector<QString> figures_;
    std::vector<int> selection_;
};

}  // namespace vorlim::qt
