#pragma once

#include <QWidget>
#include <functional>

#include "document/sprite_extras.h"
#include "image/image.h"

namespace vorlim::qt {

// Draws a picture stretched by its 9-slice borders to the widget's own size, over a checker
// board that shows its transparent parts.
class NineSlicePreview final : public QWidget {
  public:
    NineSlicePreview(Image picture, const AtlasInsets& borders, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Called with the new size each time the widget is resized.
    std::function<void(QSize)> resized;
    // What is drawn at the present size; an empty image while the widget has no size.
    Image stretched() const;

  protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    Image picture_;
    AtlasInsets borders_;
};

}  // namespace vorlim::qt
