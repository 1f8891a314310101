#include "app/animation_edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <numeric>

#include "export/animation_names.h"

namespace vorlim {

namespace {

bool taken(const Animations& animations, std::string_view name,
           std::size_t except = static_cast<std::size_t>(-1)) {
    for (std::size_t i = 0; i < animations.size(); ++i) {
        if (i != except && animations[i].name == name) return true;
    }
    return false;
}

}  // namespace

std::vector<std::size_t> listedOrder(const Animations& animations) {
    std::vector<std::size_t> order(animations.size());
    std::iota(order.begin(), order.end(), std::size_t{0});
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return naturalLess(animations[a].name, animations[b].name);
    });
    return order;
}

std::size_t addAnimation(Animations& animations) {
    std::string name = "animation";
    for (int n = 2; taken(animations, name); ++n) name = "animation_" + std::to_string(n);
    animations.push_back({name, {}});
    return animations.size() - 1;
}

std::optional<std::string> renameRefusal(const Animations& animations, std::size_t index,
                                         std::string_view name) {
    if (name.empty()) return "an animation needs a name";
    if (taken(animations, name, index)) {
        return "there is an animation named '" + std::string(name) + "' already";
    }
    return std::nullopt;
}

std::optional<double> framesPerSecondOf(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
    double value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    if (!std::isfinite(value) || value <= 0) return std::nullopt;
    return value;
}

void addFrames(NamedAnimation& animation, const std::vector<std::string>& names) {
    animation.frames.insert(animation.frames.end(), names.begin(), names.end());
}

bool moveFrame(NamedAnimation& animation, std::size_t frame, int step) {
    std::vector<std::string>& frames = animation.frames;
    if (frame >= frames.size()) return false;
    if (step < 0 && frame == 0) return false;
    if (step > 0 && frame + 1 >= frames.size()) return false;
    const std::size_t other = step < 0 ? frame - 1 : frame + 1;
    std::swap(frames[frame], frames[other]);
    return true;
}

std::vector<FramePlace> framesNamed(const Animations& animations, std::string_view name) {
    std::vector<FramePlace> places;
    for (std::size_t a = 0; a < animations.size(); ++a) {
        const std::vector<std::string>& frames = animations[a].frames;
        for (std::size_t f = 0; f < frames.size(); ++f) {
            if (frames[f] == name) places.push_back({a, f});
        }
    }
    return places;
}

void renameFrames(Animations& animations, std::vector<FramePlace>& places, std::string_view from,
                  std::string_view to) {
    std::erase_if(places, [&](const FramePlace& place) {
        if (place.animation >= animations.size()) return true;
        std::vector<std::string>& frames = animations[place.animation].frames;
        if (place.frame >= frames.size() || frames[place.frame] != from) return true;
        frames[place.frame] = to;
        return false;
    });
}

void removeFramesNamed(Animations& animations, std::string_view name) {
    for (NamedAnimation& animation : animations) std::erase(animation.frames, name);
}

std::size_t addAnimationsFromNames(Animations& animations,
                                   const std::vector<std::string>& spriteNames) {
    std::size_t added = 0;
    for (const AtlasAnimation& found : animationsFromNames(spriteNames)) {
        if (taken(animations, found.name)) continue;
        NamedAnimation animation{found.name, {}, found.framesPerSecond, found.loops};
        for (const std::size_t frame : found.frames) animation.frames.push_back(spriteNames[frame]);
        animations.push_back(std::move(animation));
        ++added;
    }
    return added;
}

}  // namespace vorlim
