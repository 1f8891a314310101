#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <vector>

namespace vorlim::qt {

// Plays frames in turn on a timer, each fitted into the widget and centred.
class AnimationPreview final : public QWidget {
  public:
    explicit AnimationPreview(QWidget* parent = nullptr);

    // Starts again from the first frame; a null image shows nothing for its time.
    void play(std::vector<QImage> frames, double framesPerSecond, bool loops);
    int shownFrame() const { return shown_; }
    bool playing() const { return timer_.isActive(); }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void step();

    QTimer timer_;
    std::vector<QImage> frames_;
    bool loops_ = true;
    int shown_ = 0;
};

}  // namespace vorlim::qt
