#pragma once

#include <QMainWindow>
#include <functional>
#include <string>
#include <vector>

#include "app/gui_platform.h"

namespace vorlim::qt {

// The top-level window: reports size changes, the close request and dropped local files.
class MainWindow : public QMainWindow {
    Q_OBJECT
  public:
    using EventCallback = std::function<void(const Event&)>;
    using DropCallback = std::function<void(const std::vector<std::string>&)>;

    MainWindow(EventCallback onEvent, DropCallback onDrop);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

  private:
    void reportSize();

    EventCallback onEvent_;
    DropCallback onDrop_;
};

}  // namespace vorlim::qt
