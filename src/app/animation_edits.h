#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "atlas/pack_atlas.h"

namespace vorlim {

// The edits of the Animations tab on a project's animations, each frame a sprite's name. None of
// them touches anything else; the tab records each as one undo step.

using Animations = std::vector<NamedAnimation>;

// The animations' indices in natural order of their names (run_2 before run_10), as listed.
std::vector<std::size_t> listedOrder(const Animations& animations);

// A new animation without frames, named "animation" or, when that is taken, "animation_2",
// "animation_3", ...; its index.
std::size_t addAnimation(Animations& animations);

// Why `name` cannot become the name of animation `index`: it is empty, or another animation has
// it. None when it can.
std::optional<std::string> renameRefusal(const Animations& animations, std::size_t index,
                                         std::string_view name);

// The frames per second that `text` gives, or none when it is not a number above 0.
std::optional<double> framesPerSecondOf(std::string_view text);

// `names` appended to the frames of `animation`, in order.
void addFrames(NamedAnimation& animation, const std::vector<std::string>& names);

// Frame `frame` moved one place earlier (`step` -1) or later (+1); false when it cannot move.
bool moveFrame(NamedAnimation& animation, std::size_t frame, int step);

// Where a frame is: its animation's index and its own within it.
struct FramePlace {
    std::size_t animation = 0;
    std::size_t frame = 0;
    friend bool operator==(const FramePlace&, const FramePlace&) = default;
};

// The places of every frame named `name`.
std::vector<FramePlace> framesNamed(const Animations& animations, std::string_view name);

// The frames at `places` named `from` renamed `to`. A place whose frame names anything else (an
// edit or Undo came between) is forgotten, so a name typed on its way to another never takes
// the frames of the sprite it passes through.
void renameFrames(Animations& animations, std::vector<FramePlace>& places, std::string_view from,
                  std::string_view to);

// Every frame named `name` taken out; the animations stay, emptied or not.
void removeFramesNamed(Animations& animations, std::string_view name);

// The animations the sprites' names make, as `--animations auto` finds them, that `animations`
// has no animation of that name for, appended; how many were added.
std::size_t addAnimationsFromNames(Animations& animations,
                                   const std::vector<std::string>& spriteNames);

}  // namespace vorlim
