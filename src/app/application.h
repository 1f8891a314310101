#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/gui_platform.h"
#include "document/editor.h"

namespace vorlim {

inline constexpr const char* kWindowTitle =
    "Vorlim Spritesheet Generator (v" VORLIM_TITLE_VERSION ")";

// The editor over one toolkit: start-up, the event dispatcher and the views.
class Application {
  public:
    explicit Application(GuiPlatform& gui);
    ~Application();
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    // Start-up up to (not including) the event loop: window, menus, shortcuts, controls, first
    // snapshot, first canvas picture. False when the window could not be opened.
    bool start();

    // Dispatches one event; false when the program must end (window closed, File > Exit).
    bool handleEvent(const Event& event);

    // Image files dropped onto the main window: added as the Add dialog would add them.
    void handleDrop(const std::vector<std::string>& paths);

    // Files named on the command line: a layout is opened, image files are added.
    void openFiles(const std::vector<std::string>& paths);

    Editor& editor();

  private:
    struct State;
    std::unique_ptr<State> state_;
};

// start(), `files` opened, the event loop until it ends, shutdown. The process exit status:
// always 0.
int runApplication(GuiPlatform& gui, const std::vector<std::string>& files = {});

}  // namespace vorlim
