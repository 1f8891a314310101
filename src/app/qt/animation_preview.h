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
    // Holds the frame shown, or plays on (from the first frame once a non-looping one ended).
    void setPaused(bool paused);
    // Holds the frame `frames` on from the one shown, going round past either end.
    void stepBy(int frames);
    int shownFrame() const { return shown_; }
    bool playing() const { return timer_.isActive(); }
    // "3 / 8, 12 fps": the frame shown and the rate.
    QString readout() const;

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    void step();

    QTimer timer_;
    std::vector<QImage> frames_;
    bool loops_ = true;
    double framesPerSecond_ = 0;
    int interval_ = 0;  // ms; 0 when the frames do not play
    int shown_ = 0;
};

}  // namespace vorlim::qt
