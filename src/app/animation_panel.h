#pragma once

#include <vector>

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
    kAnimationControlEnd,
};

bool isAnimationControl(int id);

// The page and its controls, in creation order.
std::vector<ControlSpec> animationPanelControls();

// Fills the tab from the project's animations: the list, the selected animation's fields and
// frames, and the preview playing it.
void showAnimations(AppContext& app);

// A user's action on the tab; each change is one undo step, a refused value is said so.
void onAnimationEvent(AppContext& app, const Event& event);

}  // namespace vorlim
