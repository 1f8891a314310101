#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/animation_edits.h"
#include "app/gui_platform.h"

namespace vorlim {

struct AppContext;

// The side panel's third tab, "Animations": the project's animations listed in natural order of
// their names, the selected one's name, frames per second, looping and frames, and a preview
// that plays it.
inline constexpr int kAnimationPage = 200;

enum AnimationControl : int {
    animationList = kAnimationPage + 1,
    newAnimationButton,
    removeAnimationButton,
    findAnimationsButton,  // the animations the sprites' names make, as --animations auto
    animationNameField,
    framesPerSecondField,
    loopBox,
    frameList,
    addFramesButton,  // the sprites selected on the Sprites tab, appended as frames
    removeFrameButton,
    frameUpButton,
    frameDownButton,
    animationPreview,
    previousFrameButton,  // hold the preview on the frame before, or after
    nextFrameButton,
    playPauseButton,  // "Pause" while the preview plays, "Play" while it is held
    kAnimationControlEnd,
};

bool isAnimationControl(int id);

// What the preview was last told to play: a refresh that shows the same lets it play on.
struct PreviewPlaying {
    std::vector<std::shared_ptr<const Image>> frames;
    double framesPerSecond = 0;
    bool loops = false;
    friend bool operator==(const PreviewPlaying&, const PreviewPlaying&) = default;
};

// What the Animations tab keeps of its own: only animation_panel.cpp reaches its state.
class AnimationPanel {
  public:
    // Another document is open: no animation is highlighted.
    void forgetShownAnimation() { state_.shownAnimation = -1; }

  private:
    friend struct AnimationPanelAccess;
    struct State {
        // The animation and frame highlighted: indices, -1 for none.
        int shownAnimation = -1;
        int shownFrame = -1;
        PreviewPlaying previewPlaying;
        bool previewHeld = false;  // paused or stepped, until played again or it shows another
        // The sprite whose name the name field is changing, and the frames that follow it.
        int renamedSprite = -1;
        std::vector<FramePlace> renamedFrames;
    };
    State state_;
};

// The page and its controls, in creation order.
std::vector<ControlSpec> animationPanelControls();

// Fills the tab from the project's animations: the list, the selected animation's fields and
// frames, and the preview playing it. Called whenever the sprite list is rebuilt too, as a
// frame shows its sprite by name.
void showAnimations(AppContext& app);

// The name field typed sprite `sprite`'s name from `from` to `to`: the frames that named it name
// it still. Frames name the first sprite of their name, so those of a later sprite of the same
// name stay. They follow every keystroke, until endSpriteRename, within the edit's undo step.
void followSpriteRename(AppContext& app, int sprite, const std::string& from,
                        const std::string& to);
void endSpriteRename(AppContext& app);

// Sprites of `names` were removed: the frames of each name that no sprite has any more go with
// them, in the same edit.
void dropFramesOfRemovedSprites(AppContext& app, const std::vector<std::string>& names);

// A user's action on the tab; each change is one undo step, a refused value is said so.
void onAnimationEvent(AppContext& app, const Event& event);

}  // namespace vorlim
