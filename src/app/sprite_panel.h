#pragma once

#include "app/gui_platform.h"
#include "app/main_window.h"

namespace vorlim {

struct AppContext;

// What the Sprites tab keeps of its own: only sprite_panel.cpp reaches its state; the splitter
// sets the side panel's width through it.
class SpritePanel {
  public:
    const SideLayout& side() const { return state_.side; }
    // The side panel `width` wide, the resizable controls placed again if that changes it.
    void setSideWidth(GuiPlatform& gui, int width);

  private:
    friend struct SpritePanelAccess;
    struct State {
        SideLayout side;
        // A sprite renamed while the filter is on stays listed, whatever its new name, as long
        // as it stays selected and the filter keeps its text; -1 for none.
        int keptByFilter = -1;
    };
    State state_;
};

void rebuildSpriteList(AppContext& app);

// Edit > Find Sprite...: the filter shows above the list, which moves down, and takes the focus.
void showSpriteFilter(AppContext& app);
// Escape in the filter, New and every opened document: the filter is emptied and hidden, the
// list back in its place with every sprite.
void hideSpriteFilter(AppContext& app);
// The filter's text changed: the list shows the sprites whose names hold it.
void onSpriteFilterEdit(AppContext& app);

void showProperties(AppContext& app, int index);
void onSpriteListSelect(AppContext& app);
void applyFieldEdit(AppContext& app, int field, ControlEventType type);
void onLockAspectToggle(AppContext& app);
// A pivot or border field left: the fields' values become the sprite's, one undo step; a value
// that is refused is said so and the fields show the sprite's again.
void applySliceFieldEdit(AppContext& app);

}  // namespace vorlim
