#pragma once

#include <cstdint>
#include <vector>

namespace vorlim {

// A mouse gesture on several sprites at once, beside the single-sprite DragState.
struct SelectionGesture {
    // The selected sprites are dragged together; each one's position at the press.
    bool movingGroup = false;
    std::vector<std::int32_t> groupIndices;
    std::vector<float> groupStartX;
    std::vector<float> groupStartY;
    // A rubber band from the press on empty canvas; `adding` keeps what was selected before.
    bool banding = false;
    bool adding = false;
    float pressX = 0;
    float pressY = 0;
    float pointerX = 0;
    float pointerY = 0;
};

}  // namespace vorlim
